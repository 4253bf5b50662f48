// SPDX-License-Identifier: MIT
// The kit's modules are loaded by the programs that use them and by no
// other: a launcher nobody drives maps no automation code, and one that
// finds its fonts in its cache maps no fontconfig.

#include "support/Program.h"

#include <dirent.h>

using namespace tvk;

namespace {

std::string Maps(pid_t pid)
{
	return ReadFile("/proc/" + std::to_string(pid) + "/maps");
}

int Threads(pid_t pid)
{
	int count = 0;
	DIR* tasks = opendir(("/proc/" + std::to_string(pid) + "/task").c_str());
	if (tasks == nullptr)
		return 0;
	while (dirent* entry = readdir(tasks))
		count += entry->d_name[0] != '.';
	closedir(tasks);
	return count;
}

struct ModuleCase {
	const char* name;
	bool driven;
};

void PrintTo(const ModuleCase& c, std::ostream* out)
{
	*out << c.name;
}

class AutomationModule : public testing::TestWithParam<ModuleCase> {};

TEST_P(AutomationModule, IsMappedOnlyByADrivenProgram)
{
	TempDir dir;
	std::map<std::string, std::string> env = {{"KIT_BACKEND", "headless"}};
	if (GetParam().driven)
		env["KIT_AUTOMATION"] = (dir.Path() / "automation").string();
	Process launcher(
		{(BinaryDir() / "src" / "launchcheckbfs").string()}, env, dir.Path(), dir.Path());
	ASSERT_GT(launcher.Pid(), 0);
	// Up with its welcome alert: the main thread waits in Go while the server's
	// and the alert's threads run.
	ASSERT_TRUE(Eventually([&] { return Threads(launcher.Pid()) >= 3; })) << launcher.Stderr();
	const std::string maps = Maps(launcher.Pid());
	EXPECT_NE(maps.find("/libbe.so"), std::string::npos);
	EXPECT_EQ(maps.find("/libkit-automation.so") != std::string::npos, GetParam().driven) << maps;
	EXPECT_EQ(launcher.Stderr(), "");
}

INSTANTIATE_TEST_SUITE_P(Launcher, AutomationModule,
	testing::Values(ModuleCase{"NobodyDrivesIt", false}, ModuleCase{"Driven", true}),
	[](const testing::TestParamInfo<ModuleCase>& info) { return std::string(info.param.name); });

// The first start in a cache folder asks fontconfig, through its module,
// and keeps the answer; the next start opens the fonts from that entry and
// maps neither the module nor fontconfig.
TEST(FontconfigModule, IsMappedOnlyByAStartWithoutACachedChoice)
{
	TempDir dir;
	const fs::path cache = dir.Path() / "cache";
	const std::map<std::string, std::string> env = {
		{"KIT_BACKEND", "headless"}, {"XDG_CACHE_HOME", cache.string()}};
	const auto entries = [&] {
		size_t count = 0;
		std::error_code error;
		for (const auto& item : fs::directory_iterator(cache / "tolvanek", error))
			count += item.path().filename().string().rfind("fonts-", 0) == 0;
		return count;
	};
	struct Start {
		const char* what;
		bool asks;
	};
	for (const Start start : {Start{"first start", true}, Start{"second start", false}}) {
		Process launcher(
			{(BinaryDir() / "src" / "launchcheckbfs").string()}, env, dir.Path(), dir.Path());
		ASSERT_GT(launcher.Pid(), 0);
		ASSERT_TRUE(Eventually([&] { return Threads(launcher.Pid()) >= 3 && entries() == 1; }))
			<< start.what << ": " << launcher.Stderr();
		const std::string maps = Maps(launcher.Pid());
		EXPECT_NE(maps.find("/libbe.so"), std::string::npos) << start.what;
		EXPECT_EQ(maps.find("/libkit-fontconfig.so") != std::string::npos, start.asks)
			<< start.what << "\n"
			<< maps;
		EXPECT_EQ(maps.find("/libfontconfig.so") != std::string::npos, start.asks) << start.what;
		EXPECT_EQ(launcher.Stderr(), "") << start.what;
	}
}

} // namespace
