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

} // namespace kit

#endif
