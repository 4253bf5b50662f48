// SPDX-License-Identifier: MIT
// A test program's one BApplication, on the headless screen with its
// automation socket in a folder of its own: made before the first test and
// deleted after the last.
#ifndef TVK_TESTS_SUPPORT_HEADLESS_APPLICATION_H
#define TVK_TESTS_SUPPORT_HEADLESS_APPLICATION_H

#include <Application.h>

#include "support/Tools.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

namespace tvk {

class HeadlessApplication : public ::testing::Environment {
public:
	explicit HeadlessApplication(std::string signature)
		: fSignature(std::move(signature))
	{
	}

	void SetUp() override
	{
		setenv("KIT_BACKEND", "headless", 1);
		setenv("KIT_AUTOMATION", fDir.Path().c_str(), 1);
		fApp = new BApplication(fSignature.c_str());
	}
	void TearDown() override
	{
		delete fApp;
		fApp = nullptr;
	}

	// Where the program's automation socket is.
	TempDir fDir;

private:
	std::string fSignature;
	BApplication* fApp = nullptr;
};

// Registers one for the whole test program; gtest owns it.
inline HeadlessApplication* AddHeadlessApplication(const char* signature)
{
	return static_cast<HeadlessApplication*>(
		::testing::AddGlobalTestEnvironment(new HeadlessApplication(signature)));
}

} // namespace tvk

#endif
