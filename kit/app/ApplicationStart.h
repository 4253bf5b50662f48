// SPDX-License-Identifier: MIT
// Work the kit's upper layers want done as each application object starts:
// the application object runs it, so the app kit need not know what it is
// (a translator started ahead of the first image, for one).
#ifndef KIT_APP_APPLICATION_START_H
#define KIT_APP_APPLICATION_START_H

namespace kit {

// Registers work for the start of every application object from now on;
// each is registered at most once however often it is asked. Safe to call
// from a static initialiser.
void AtApplicationStart(void (*work)());

// The application object, once it is the program's.
void RunApplicationStart();

// Registers work for the moment each application's first window has handed
// its first frame to the display server: what a program will likely want
// soon, but not before the user sees it. Safe from a static initialiser.
void AtFirstFrame(void (*work)());

// A window's first frame is on its way to the screen. Runs the work
// registered with AtFirstFrame on the calling thread, the first time only
// for each application object.
void RunFirstFrame();

} // namespace kit

#endif
