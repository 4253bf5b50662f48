// SPDX-License-Identifier: MIT
// Work the kit's lower layers leave for the end of the application: the
// application object runs it once its windows are gone, so the app kit need
// not know what it is (the display server's shutdown, for one).
#ifndef KIT_APP_APPLICATION_END_H
#define KIT_APP_APPLICATION_END_H

namespace kit {

// Runs once, at the end of the application object that is alive then, or
// of the next one; each is registered at most once however often it is asked.
void AtApplicationEnd(void (*work)());

// The application object, once its windows are gone.
void RunApplicationEnd();

} // namespace kit

#endif
