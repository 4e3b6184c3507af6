#pragma once

namespace tallowmere {
class LoginItem;
class Settings;
}  // namespace tallowmere

namespace tallowmere::app {

// The program asks to be started at log-in once in its life, whatever the person later chooses.
// The flag that says so is spent only once the item was written: a start that could not write it
// (no autostart folder, a full disk) asks again at the next start. Answers whether it asked now.
bool registerLoginItemOnce(Settings& settings, LoginItem& item);

}  // namespace tallowmere::app
