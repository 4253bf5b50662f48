// SPDX-License-Identifier: MIT
/* The texts every peer shows, the launcher's own, so that each draws the same. */
#ifndef PEER_TEXTS_H
#define PEER_TEXTS_H

#define WELCOME_TITLE "Welcome to Tolvanek beta 0.1"
#define WELCOME_TEXT \
	"This is a simple Tolvanik lame app that launches BeOS system apps " \
	"included in your System, it's still beta but no harm can be made to your system. " \
	"For advices, any sort of doubts or what so ever contact tolvanek @ irc.example.net " \
	"or e-mail me to tolvanek@example.org"
#define WELCOME_BUTTON "Continue"
#define WINDOW_TITLE "Tolvanek beta 0.1"
#define CHECKBFS_TITLE "Check BFS"
#define CHECKBFS_TEXT \
	"This will do a check-up and correct erros in your BeOS File System " \
	"(/boot partition)"
#define CHECKBFS_BUTTON "Ok check it"

/* Where the launcher puts its window, and so where the benchmark clicks. */
#define WINDOW_X 50
#define WINDOW_Y 120
#define WINDOW_W 321
#define WINDOW_H 66

#endif
