// SPDX-License-Identifier: MIT
// The titles of the windows a session of the launcher shows, as the tests
// find those windows by.
#ifndef TVK_TESTS_LAUNCHER_TITLES_H
#define TVK_TESTS_LAUNCHER_TITLES_H

namespace tvk {

inline const char* kWelcomeTitle = "Welcome to Tolvanek beta 0.1";
inline const char* kLauncherTitle = "Tolvanek beta 0.1";
inline const char* kCheckTitle = "Check BFS"; // the alert before CheckBFS runs
inline const char* kBootManTitle = "BootMan"; // the alert before bootman runs
inline const char* kGoodbyeTitle = "Tks for trying";
inline const char* kBootManagerTitle = "Boot Manager"; // bootman's own window

} // namespace tvk

#endif
