// SPDX-License-Identifier: MIT
/* A minimal SDL2 window with a software framebuffer, set up as the kit's SDL
 * backend sets SDL up: one frame filled and presented, then waiting for
 * events. A click on the welcome window goes on to the main window; a click
 * on its CheckBFS corner opens the alert. */
#include <SDL.h>

#include <stdio.h>
#include <string.h>
#include <time.h>

#include "texts.h"

static double Now(void)
{
	struct timespec t;
	clock_gettime(CLOCK_MONOTONIC, &t);
	return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

/* A window of one colour with one white button. */
static SDL_Window* Open(
	const char* title, int x, int y, int w, int h, Uint32 colour, SDL_Rect button)
{
	SDL_Window* window = SDL_CreateWindow(title, x, y, w, h, 0);
	if (window == NULL)
		return NULL;
	SDL_Surface* surface = SDL_GetWindowSurface(window);
	SDL_FillRect(surface, NULL, colour);
	SDL_FillRect(surface, &button, SDL_MapRGB(surface->format, 0xff, 0xff, 0xff));
	SDL_UpdateWindowSurface(window);
	return window;
}

/* With --init-only: prints how long SDL_Init(SDL_INIT_VIDEO) took and ends. */
int main(int argc, char** argv)
{
	SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
	SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
	double start = Now();
	if (SDL_Init(SDL_INIT_VIDEO) != 0)
		return 1;
	if (argc > 1 && strcmp(argv[1], "--init-only") == 0) {
		printf("sdl_init_ms=%.3f\n", Now() - start);
		SDL_Quit();
		return 0;
	}
	const SDL_Rect alertButton = {219, 80, 80, 29};
	const SDL_Rect checkBFSButton = {0, 0, 71, 31};
	SDL_Window* welcome = Open(WELCOME_TITLE, 805, 480, 310, 120, 0xd8d8d8, alertButton);
	SDL_Window* main_window = NULL;
	SDL_Window* alert = NULL;
	SDL_Event event;
	while (SDL_WaitEvent(&event)) {
		if (event.type == SDL_QUIT)
			break;
		if (event.type != SDL_MOUSEBUTTONDOWN)
			continue;
		if (welcome != NULL && event.button.windowID == SDL_GetWindowID(welcome)) {
			SDL_DestroyWindow(welcome);
			welcome = NULL;
			main_window = Open(
				WINDOW_TITLE, WINDOW_X, WINDOW_Y, WINDOW_W, WINDOW_H, 0x646496, checkBFSButton);
		} else if (main_window != NULL && alert == NULL
			&& event.button.windowID == SDL_GetWindowID(main_window) && event.button.x <= 70
			&& event.button.y <= 30) {
			alert = Open(CHECKBFS_TITLE, 805, 480, 310, 120, 0xd8d8d8, alertButton);
		}
	}
	SDL_Quit();
	return 0;
}
