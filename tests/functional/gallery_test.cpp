// SPDX-License-Identifier: MIT
// The gallery, as a user meets it: every control of the kit in one window
// under its menu bar, found by what it is, reached with Tab in the order it stands, and drawn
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
	}

	// The window takes a key on its own thread: what the tree shows of it
	// comes a moment after the key is sent.
	template <typename Condition>
	bool TreeComesTo(Condition condition)
	{
		return Eventually([&] { return condition(Tree()); });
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

// The role and label of the focused view ("check_box Wrap lines"), or its
// name when it has no label ("list disks"), "" for none.
std::string Focused(const json& node)
{
	if (node.value("focused", false)) {
		std::string label = node["label"];
		if (label.empty() && node["name"].is_string())
			label = node["name"];
		return node["role"].get<std::string>() + " " + label;
	}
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
		(Strings{"Buttons", "Check boxes", "Radio buttons", "Slider", "Status bar", "Text control",
			"Menu field", "List", "Outline list", "Text view"}));
	std::vector<json> bars;
	Collect(tree, "menu_bar", &bars);
	ASSERT_EQ(bars.size(), 1u);
	EXPECT_EQ(Labels(bars[0], "menu_item"), (Strings{"File", "Edit", "View"}));
	EXPECT_LT(bars[0]["window_frame"][3], tree["children"][1]["window_frame"][1])
		<< "the menu bar runs along the window's top, above the controls";
	EXPECT_EQ(Labels(tree, "push_button"), (Strings{"Default", "Disabled"}));
	EXPECT_EQ(Labels(tree, "check_box"), (Strings{"Wrap lines", "Show hidden files", "Locked"}));
	EXPECT_EQ(Labels(tree, "radio_button"), (Strings{"Small", "Medium", "Large"}));
	EXPECT_EQ(Labels(tree, "slider"), (Strings{"Time to boot"}));
	EXPECT_EQ(Labels(tree, "progress_bar"), (Strings{"Checking:"}));
	EXPECT_EQ(Labels(tree, "entry"), (Strings{"Name:"}));
	EXPECT_EQ(Labels(tree, "combo_box"), (Strings{"Boot:"}));
	std::vector<json> lists;
	Collect(tree, "list", &lists);
	ASSERT_EQ(lists.size(), 2u);
	EXPECT_EQ(lists[0]["children"].size(), 12u);
	// The outline: hda open on its two partitions, hdb closed on its one.
	EXPECT_EQ(Labels(lists[1], "list_item"), (Strings{"hda", "hda1 BeOS", "hda2 Debian", "hdb"}));
	std::vector<json> texts;
	Collect(tree, "text", &texts);
	ASSERT_EQ(texts.size(), 1u);
	EXPECT_EQ(
		texts[0]["text"].get<std::string>().rfind("# /boot/home/config/settings/boot\n", 0), 0u)
		<< texts[0]["text"];
	EXPECT_EQ(Labels(tree, "scroll_bar").size(), 2u);
}

TEST(Gallery, TabGoesThroughTheEnabledControlsInOrderAndShiftTabBack)
{
	Gallery gallery;
	ASSERT_TRUE(gallery.Connected()) << gallery.Proc().Stderr();
	const Strings order = {"push_button Default", "check_box Wrap lines",
		"check_box Show hidden files", "radio_button Small", "radio_button Medium",
		"radio_button Large", "slider Time to boot",
		"entry Name:", "combo_box Boot:", "list partitions", "list disks", "text settings"};
	for (size_t i = 0; i < order.size(); i++) {
		gallery.Key("Tab");
		const std::string& expected = order[i];
		EXPECT_TRUE(gallery.TreeComesTo([&](const json& tree) {
			return Focused(tree) == expected;
		})) << "Tab "
			<< i + 1 << " should focus " << expected << ", not " << Focused(gallery.Tree());
	}
	// The text view, last, keeps Tab as a character of its text; Shift+Tab
	// leaves it.
	gallery.Key("Tab");
	EXPECT_TRUE(gallery.TreeComesTo([&](const json& tree) {
		std::vector<json> texts;
		Collect(tree, "text", &texts);
		return Focused(tree) == "text settings" && texts.size() == 1
			&& texts[0]["text"].get<std::string>().find('\t') != std::string::npos;
	})) << Focused(gallery.Tree());
	for (const std::string expected : {"list disks", "list partitions", "combo_box Boot:"}) {
		gallery.Key("Tab", {"shift"});
		EXPECT_TRUE(gallery.TreeComesTo([&](const json& tree) {
			return Focused(tree) == expected;
		})) << "Shift+Tab should focus "
			<< expected << ", not " << Focused(gallery.Tree());
	}
	// Focused, each takes its keys: the slider its increment, a radio button
	// space.
	gallery.Key("Tab", {"shift"});
	gallery.Key("Tab", {"shift"});
	EXPECT_TRUE(gallery.TreeComesTo(
		[&](const json& tree) { return Focused(tree) == "slider Time to boot"; }));
	gallery.Key("Right");
	EXPECT_TRUE(gallery.TreeComesTo([&](const json& tree) {
		std::vector<json> sliders;
		Collect(tree, "slider", &sliders);
		return sliders.size() == 1 && sliders[0]["value"]["current"] == 10; // 5 and a step of 5
	}));
	gallery.Key("Tab", {"shift"});
	EXPECT_TRUE(gallery.TreeComesTo(
		[&](const json& tree) { return Focused(tree) == "radio_button Large"; }));
	gallery.Key("Space");
	auto checked = [](const json& node) {
		for (const json& state : node["states"]) {
			if (state == "checked")
				return true;
		}
		return false;
	};
	EXPECT_TRUE(gallery.TreeComesTo([&](const json& tree) {
		std::vector<json> radios;
		Collect(tree, "radio_button", &radios);
		return radios.size() == 3 && !checked(radios[0]) && !checked(radios[1])
			&& checked(radios[2]);
	}));
}

TEST(Gallery, MenuBarShortcutsReachTheFocusedTextAndTheWindow)
{
	Gallery gallery;
	ASSERT_TRUE(gallery.Connected()) << gallery.Proc().Stderr();
	// Shift+Tab from the first control goes round to the last, the text view.
	gallery.Key("Tab");
	ASSERT_TRUE(gallery.TreeComesTo(
		[&](const json& tree) { return Focused(tree) == "push_button Default"; }));
	gallery.Key("Tab", {"shift"});
	ASSERT_TRUE(gallery.TreeComesTo([&](const json& tree) {
		return Focused(tree) == "text settings";
	})) << Focused(gallery.Tree());
	// Edit > Select All by its key selects the whole of the focused text.
	gallery.Key("a", {"command"});
	EXPECT_TRUE(gallery.TreeComesTo([&](const json& tree) {
		std::vector<json> texts;
		Collect(tree, "text", &texts);
		return texts.size() == 1 && texts[0]["selection"].is_array()
			&& texts[0]["selection"][0] == 0
			&& texts[0]["selection"][1] == texts[0]["text"].get<std::string>().size();
	})) << gallery.Tree().dump();
	// File > Quit by its key ends the program.
	gallery.Key("q", {"command"});
	EXPECT_EQ(gallery.Proc().Wait(20000), 0) << gallery.Proc().Stderr();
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
