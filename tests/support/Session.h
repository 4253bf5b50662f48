// SPDX-License-Identifier: MIT
// One run of an installed `tolvanek` on the headless screen, driven through
// its automation socket from the welcome alert to the goodbye.
#ifndef TVK_TESTS_SESSION_H
#define TVK_TESTS_SESSION_H

#include "support/LauncherTitles.h"
#include "support/Program.h"

#include <memory>

namespace tvk {

// The user's data is under `dataHome` (XDG_DATA_HOME; "" leaves it to HOME);
// `env` holds further variables for the command.
class Session {
public:
	Session(const fs::path& command, const fs::path& work, const std::string& dataHome,
		const fs::path& home, std::map<std::string, std::string> env = {})
		: fAutomation(work / "automation")
	{
		fs::create_directories(fAutomation);
		env.insert({{"KIT_BACKEND", "headless"}, {"KIT_AUTOMATION", fAutomation.string()},
			{"XDG_DATA_HOME", dataHome}, {"HOME", home.string()}});
		fProcess = std::make_unique<Process>(std::vector<std::string>{command.string()}, env, work);
		std::string socket =
			kit::Remote::WaitForSocket(fAutomation.string(), "launchcheckbfs", 20000);
		fConnected = !socket.empty() && fLauncher.Connect(socket);
	}

	Process& Proc() { return *fProcess; }

	// Through the welcome alert to the launcher window.
	void Start()
	{
		ASSERT_TRUE(fConnected) << fProcess->Stderr();
		Answer(kWelcomeTitle, "Continue");
		WaitShown(kLauncherTitle);
		WaitIdle();
	}

	void WaitShown(const std::string& title)
	{
		Ask({{"cmd", "wait"}, {"title", title}, {"state", "shown"}, {"timeout_ms", 20000}});
	}

	void WaitIdle()
	{
		Ask({{"cmd", "wait"}, {"window", kLauncherTitle}, {"state", "idle"},
			{"timeout_ms", 20000}});
	}

	void Click(const std::string& window, const std::string& label)
	{
		Ask({{"cmd", "click"}, {"window", window}, {"view", label}});
	}

	void Answer(const std::string& title, const std::string& button)
	{
		WaitShown(title);
		Click(title, button);
		Ask({{"cmd", "wait"}, {"title", title}, {"state", "gone"}, {"timeout_ms", 20000}});
	}

	void RunCheckBFS()
	{
		Click(kLauncherTitle, "CheckBFS");
		Answer("Check BFS", "Ok check it");
		WaitIdle();
	}

	// The boot manager, reached through the volume's link, comes up and goes.
	void RunBootMan()
	{
		Click(kLauncherTitle, "BootMan");
		Answer("BootMan", "Run it");
		kit::Remote bootman;
		std::string socket = kit::Remote::WaitForSocket(fAutomation.string(), "bootman", 20000);
		ASSERT_TRUE(!socket.empty() && bootman.Connect(socket)) << fProcess->Stderr();
		EXPECT_TRUE(bootman.Wait("Boot Manager", "shown", 20000).value("ok", false));
		EXPECT_TRUE(bootman.Click("Boot Manager", "Cancel").value("ok", false));
		WaitIdle();
	}

	std::vector<int> LogoCorner()
	{
		json reply = Ask({{"cmd", "pixel"}, {"window", kLauncherTitle}, {"x", 251}, {"y", 0}});
		return reply["rgb"].get<std::vector<int>>();
	}

	// Closes the window and says goodbye; the command's exit status.
	int Close()
	{
		Ask({{"cmd", "close"}, {"window", kLauncherTitle}});
		WaitShown(kGoodbyeTitle);
		Click(kGoodbyeTitle, "Bye, Bye");
		return fProcess->Wait(20000);
	}

	const fs::path& Automation() const { return fAutomation; }

private:
	json Ask(const json& request)
	{
		json reply = fLauncher.Request(request);
		EXPECT_TRUE(reply.value("ok", false)) << request.dump() << " -> " << reply.dump() << "\n"
											  << fProcess->Stderr();
		return reply;
	}

	fs::path fAutomation;
	std::unique_ptr<Process> fProcess;
	kit::Remote fLauncher;
	bool fConnected = false;
};

} // namespace tvk

#endif
