// SPDX-License-Identifier: MIT
/* a11yjoin: how long a program takes to show itself on an accessibility bus.
 *
 *   a11yjoin --bus ADDRESS [--timeout SECONDS] -- COMMAND [ARGS...]
 *
 * Connects to the accessibility bus at ADDRESS, listens for the registry's
 * word that an application has joined the desktop (ChildrenChanged "add" on
 * the desktop's root, as screen readers hear it), takes t0 just before the
 * fork and waits for that word. Prints join_ms (from the fork). The
 * program's standard output goes to /dev/null, its standard error is
 * a11yjoin's; it is then ended (SIGTERM to its process group, SIGKILL after
 * a second). Exit 0 when the program joined, 1 otherwise, with the reason on
 * stderr.
 */
#define _GNU_SOURCE
#include <systemd/sd-bus.h>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double Now(void)
{
	struct timespec t;
	clock_gettime(CLOCK_MONOTONIC, &t);
	return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static int joined;
static double joinedAt;
// Every application says ChildrenChanged on a root of that path too; only the
// registry's counts.
static char registry[256];

static int OnChildrenChanged(sd_bus_message* m, void* userdata, sd_bus_error* error)
{
	(void)userdata;
	(void)error;
	const char* detail = NULL;
	const char* sender = sd_bus_message_get_sender(m);
	if (sender == NULL || strcmp(sender, registry) != 0)
		return 0;
	if (sd_bus_message_read(m, "s", &detail) >= 0 && detail != NULL && strcmp(detail, "add") == 0) {
		joined = 1;
		joinedAt = Now();
	}
	return 0;
}

static void EndChild(pid_t child)
{
	kill(-child, SIGTERM);
	for (int i = 0; i < 100; i++) {
		if (waitpid(child, NULL, WNOHANG) == child)
			return;
		usleep(10000);
	}
	kill(-child, SIGKILL);
	waitpid(child, NULL, 0);
}

int main(int argc, char** argv)
{
	const char* address = NULL;
	double timeoutSeconds = 20;
	int i = 1;
	for (; i < argc && strcmp(argv[i], "--") != 0; i++) {
		if (strcmp(argv[i], "--bus") == 0 && i + 1 < argc)
			address = argv[++i];
		else if (strcmp(argv[i], "--timeout") == 0 && i + 1 < argc)
			timeoutSeconds = atof(argv[++i]);
		else
			break;
	}
	if (address == NULL || i >= argc || strcmp(argv[i], "--") != 0 || i + 1 >= argc) {
		fprintf(stderr, "usage: a11yjoin --bus ADDRESS [--timeout SECONDS] -- COMMAND [ARGS...]\n");
		return 2;
	}
	char** command = argv + i + 1;

	sd_bus* bus = NULL;
	int r = sd_bus_new(&bus);
	if (r >= 0)
		r = sd_bus_set_address(bus, address);
	if (r >= 0)
		r = sd_bus_set_bus_client(bus, 1);
	if (r >= 0)
		r = sd_bus_start(bus);
	if (r >= 0)
		r = sd_bus_match_signal(bus, NULL, NULL, "/org/a11y/atspi/accessible/root",
			"org.a11y.atspi.Event.Object", "ChildrenChanged", OnChildrenChanged, NULL);
	sd_bus_message* reply = NULL;
	const char* owner = NULL;
	if (r >= 0)
		r = sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
			"org.freedesktop.DBus", "GetNameOwner", NULL, &reply, "s", "org.a11y.atspi.Registry");
	if (r >= 0)
		r = sd_bus_message_read(reply, "s", &owner);
	if (r >= 0)
		snprintf(registry, sizeof registry, "%s", owner);
	sd_bus_message_unref(reply);
	if (r < 0) {
		fprintf(stderr, "a11yjoin: cannot listen on %s: %s\n", address, strerror(-r));
		return 1;
	}

	const double t0 = Now();
	const pid_t child = fork();
	if (child < 0) {
		perror("a11yjoin: fork");
		return 1;
	}
	if (child == 0) {
		setpgid(0, 0);
		const int null = open("/dev/null", O_WRONLY);
		if (null >= 0)
			dup2(null, 1);
		execvp(command[0], command);
		fprintf(stderr, "a11yjoin: %s: %s\n", command[0], strerror(errno));
		_exit(127);
	}
	setpgid(child, child);

	const double deadline = t0 + timeoutSeconds * 1e3;
	while (!joined) {
		r = sd_bus_process(bus, NULL);
		if (r < 0) {
			fprintf(stderr, "a11yjoin: the bus went away: %s\n", strerror(-r));
			break;
		}
		if (joined)
			break;
		if (r > 0)
			continue;
		if (waitpid(child, NULL, WNOHANG) == child) {
			fprintf(stderr, "a11yjoin: %s ended before it joined\n", command[0]);
			sd_bus_flush_close_unref(bus);
			return 1;
		}
		const double left = deadline - Now();
		if (left <= 0) {
			fprintf(stderr, "a11yjoin: %s did not join in %g s\n", command[0], timeoutSeconds);
			break;
		}
		// Woken by the bus, or every 50 ms to see whether the program ended.
		sd_bus_wait(bus, (uint64_t)(left < 50 ? left : 50) * 1000);
	}
	EndChild(child);
	sd_bus_flush_close_unref(bus);
	if (!joined)
		return 1;
	printf("join_ms=%.3f\n", joinedAt - t0);
	return 0;
}
