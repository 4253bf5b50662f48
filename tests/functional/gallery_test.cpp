// SPDX-License-Identifier: MIT
// The gallery, as a user meets it: every control of the kit in one window,
// found by what it is, reached with Tab in the order it stands, and drawn
// as docs/screenshots/gallery.png shows it.
#include "Remote.h"
#include "support/Program.h"
#include "support/ScreenshotFonts.h"
#include "support/WindowImage.h"

using namespace tvk;

namespace {

const char* kTitle = "Kit gallery";

class Gallery {
public:
	Gallery()
	{
		fProcess = std::make_unique<Process>(
			std::vector<std::string>{(BinaryDir() / "gallery" / "kit-gallery").string()},
			std::map<std::string, std::string>{
				{"KIT_BACKEND", "headless"}, {"KIT_AUTOMATION", fDir.Path().string()}},
			fDir.Path());
		std::string socket = kit::Remote::WaitForSocket(fDir.Path().string(), "kit-gallery", 30000);
		fConnected = !socket.empty() && fRemote.Connect(socket);
		if (fConnected)
			Ask({{"cmd", "wait"}, {"title", kTitle}, {"timeout_ms", 30000}});
	}

	json Ask(const json& request)
	{
		json reply = fRemote.Request(request, 30000);
		EXPECT_TRUE(reply.value("ok", false)) << request.dump() << " -> " << reply.dump();
		return reply;
	}

	json Tree() { return Ask({{"cmd", "tree"}, {"window", kTitle}})["tree"]; }
	void Key(const std::string& key, const json& modifiers = json::array())
	{
		Ask({{"cmd", "key"}, {"window", kTitle}, {"key", key}, {"modifiers", modifiers}});
		Ask({{"cmd", "wait"}, {"window", kTitle}, {"state", "idle"}, {"timeout_ms", 10000}});
	}

	bool Connected() const { return fConnected; }
	Process& Proc() { return *fProcess; }
	const fs::path& Dir() const { return fDir.Path(); }

private:
	TempDir fDir;
	std::unique_ptr<Process> fProcess;
	kit::Remote fRemote;
	bool fConnected = false;
};

// Every node, depth first, with the role `role`.
void Collect(const json& node, const std::string& role, std::vector<json>* found)
{
	if (node["role"] == role)
		found->push_back(node);
	for (const json& child : node["children"])
		Collect(child, role, found);
}

std::vector<std::string> Labels(const json& tree, const std::string& role)
{
	std::vector<json> nodes;
	Collect(tree, role, &nodes);
	std::vector<std::string> labels;
	for (const json& node : nodes)
		labels.push_back(node["label"]);
	return labels;
}

// The label of the focused view, "" for none.
std::string Focused(const json& node)
{
	if (node.value("focused", false))
		return node["label"];
	for (const json& child : node["children"]) {
		std::string found = Focused(child);
		if (!found.empty())
			return found;
	}
	return "";
}

using Strings = std::vector<std::string>;

} // namespace

TEST(Gallery, ShowsEveryControlByWhatItIs)
{
	Gallery gallery;
	ASSERT_TRUE(gallery.Connected()) << gallery.Proc().Stderr();
	const json tree = gallery.Tree();
	EXPECT_EQ(Labels(tree, "box"),
		(Strings{"Buttons", "Check boxes", "Radio buttons", "Slider", "Status bar"}));
	EXPECT_EQ(Labels(tree, "push_button"), (Strings{"Default", "Disabled"}));
	EXPECT_EQ(Labels(tree, "check_box"), (Strings{"Wrap lines", "Show hidden files", "Locked"}));
	EXPECT_EQ(Labels(tree, "radio_button"), (Strings{"Small", "Medium", "Large"}));
	EXPECT_EQ(Labels(tree, "slider"), (Strings{"Time to boot"}));
	EXPECT_EQ(Labels(tree, "progress_bar"), (Strings{"Checking:"}));
}

TEST(Gallery, TabGoesThroughTheEnabledControlsInOrderAndShiftTabBack)
{
	Gallery gallery;
	ASSERT_TRUE(gallery.Connected()) << gallery.Proc().Stderr();
	const Strings order = {
		"Default", "Wrap lines", "Show hidden files", "Small", "Medium", "Large", "Time to boot"};
	for (size_t i = 0; i <= order.size(); i++) {
		gallery.Key("Tab");
		EXPECT_EQ(Focused(gallery.Tree()), order[i % order.size()]) << "Tab " << i + 1;
	}
	// Now on the first again: back round to the last, then the one before.
	for (const char* expected : {"Time to boot", "Large"}) {
		gallery.Key("Tab", {"shift"});
		EXPECT_EQ(Focused(gallery.Tree()), expected);
	}
	// Focused, each takes its keys: the slider its increment, a radio button
	// space.
	gallery.Key("Tab");
	gallery.Key("Right");
	std::vector<json> sliders;
	Collect(gallery.Tree(), "slider", &sliders);
	ASSERT_EQ(sliders.size(), 1u);
	EXPECT_EQ(sliders[0]["value"]["current"], 10) << "5 and one step of 5";
	gallery.Key("Tab", {"shift"});
	gallery.Key("Space");
	std::vector<json> radios;
	Collect(gallery.Tree(), "radio_button", &radios);
	ASSERT_EQ(radios.size(), 3u);
	for (int i = 0; i < 3; i++) {
		bool checked = false;
		for (const json& state : radios[i]["states"])
			checked = checked || state == "checked";
		EXPECT_EQ(checked, i == 2) << radios[i]["label"];
	}
}

TEST(Gallery, LooksExactlyAsTheDocumentationShowsIt)
{
	const std::string notComparable = ScreenshotsNotComparable();
	if (!notComparable.empty())
		GTEST_SKIP() << notComparable;
	Gallery gallery;
	ASSERT_TRUE(gallery.Connected()) << gallery.Proc().Stderr();
	const fs::path shot = gallery.Dir() / "gallery.png";
	gallery.Ask({{"cmd", "screenshot"}, {"window", kTitle}, {"path", shot.string()}});
	std::string error;
	const WindowImage drawn = ReadPngImage(shot.string(), &error);
	ASSERT_FALSE(drawn.Empty()) << error;
	const WindowImage shown =
		ReadPngImage((SourceDir() / "docs" / "screenshots" / "gallery.png").string(), &error);
	ASSERT_FALSE(shown.Empty()) << error;
	EXPECT_EQ(Difference(shown, drawn), "");
}
