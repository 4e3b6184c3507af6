#pragma once

// The one way the My Reports model makes a signed-in call; included by its two source files.

#include "base/MainQueue.hpp"
#include "core/Reports/MyReportsModel.hpp"
#include "core/Reports/ReportsAccount.hpp"

namespace tallowmere {

template <typename T>
void MyReportsModel::call(std::function<ServiceResult<T>(ServiceClient&, const std::string&)> body,
                          std::function<void(MyReportsModel&, ServiceResult<T>)> then) {
  setup_.background([weak = weak_from_this(), account = setup_.account, service = setup_.service,
                     mainQueue = setup_.mainQueue, body = std::move(body), then = std::move(then)]() mutable {
    auto result = account->authorizedResult<T>([&](const std::string& token) { return body(*service, token); });
    mainQueue->post([weak, result = std::move(result), then = std::move(then)]() mutable {
      if (auto model = weak.lock()) then(*model, std::move(result));
    });
  });
}

}  // namespace tallowmere
