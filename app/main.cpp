#include <cstring>

#include "app/Shell/Application.hpp"

int main(int argc, char** argv) {
  tallowmere::app::Application application(argc, argv);
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--quit-after-launch") == 0) application.quitOnceStarted();
  return application.run();
}
