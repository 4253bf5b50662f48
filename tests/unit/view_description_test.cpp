// SPDX-License-Identifier: MIT
// Which view describes which, as a window publishes its views: a control is
// described by the boxed caption that stands beside it, as a sighted user
// reads it, and by nothing else.
#include "interface/ViewTree.h"

#include <Alert.h>
#include <Application.h>
#include <Box.h>
#include <Button.h>
#include <CheckBox.h>
#include <StringView.h>
#include <View.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kit;

namespace {

enum Kind {
	kButton,
	kCheckBox,
	kUnfocusableButton, // a button Tab never visits
	kHiddenButton,
	kCaption, // a box around one label: the launcher's
	kHiddenCaption,
	kTwoLabels, // a box around two labels
	kEmptyBox,
	kLooseLabel, // a label in no box
	kPanelCaption, // a caption one view further down, in a panel of its own
};

struct Piece {
	Kind kind;
	BRect frame;
};

BBox* NewCaption(BRect frame, const char* text)
{
	BBox* box = new BBox(frame);
	BRect inside = box->Bounds();
	inside.InsetBy(5, 5);
	box->AddChild(new BStringView(inside, NULL, text));
	return box;
}

BView* NewPiece(const Piece& piece)
{
	const BRect f = piece.frame;
	switch (piece.kind) {
		case kButton:
			return new BButton(f, NULL, "Go", NULL);
		case kCheckBox:
			return new BCheckBox(f, NULL, "Fast", NULL);
		case kUnfocusableButton:
			return new BButton(f, NULL, "Go", NULL, B_FOLLOW_NONE, B_WILL_DRAW);
		case kHiddenButton:
		{
			BView* button = new BButton(f, NULL, "Go", NULL);
			button->Hide();
			return button;
		}
		case kCaption:
			return NewCaption(f, "What it does");
		case kHiddenCaption:
		{
			BView* box = NewCaption(f, "What it does");
			box->Hide();
			return box;
		}
		case kTwoLabels:
		{
			BBox* box = new BBox(f);
			box->AddChild(new BStringView(BRect(2, 2, 40, 12), NULL, "What"));
			box->AddChild(new BStringView(BRect(50, 2, 90, 12), NULL, "it does"));
			return box;
		}
		case kEmptyBox:
			return new BBox(f);
		case kLooseLabel:
			return new BStringView(f, NULL, "What it does");
		case kPanelCaption:
		{
			BView* panel = new BView(f, NULL, B_FOLLOW_NONE, 0);
			panel->AddChild(NewCaption(panel->Bounds(), "What it does"));
			return panel;
		}
	}
	return NULL;
}

// The caption each piece is described by, as an index among the pieces
// (-1 for none), once a window with these views beside each other on its
// content view publishes them.
std::vector<int> DescribedBy(const std::vector<Piece>& pieces)
{
	BView top(BRect(0, 0, 319, 199), NULL, B_FOLLOW_ALL_SIDES, 0);
	BView* content = new BView(top.Bounds(), NULL, B_FOLLOW_ALL_SIDES, 0);
	top.AddChild(content);
	for (const Piece& piece : pieces)
		content->AddChild(NewPiece(piece));
	ViewNode tree;
	ViewTree::Describe(&top, &tree);
	std::vector<int> found;
	for (const ViewNode& node : tree.children[0].children) {
		const std::vector<int32>& by = node.describedBy;
		if (by.empty()) {
			found.push_back(-1);
			continue;
		}
		// The caption's label, within the box beside the control.
		EXPECT_EQ(by.size(), 3u);
		EXPECT_EQ(by[0], 0);
		EXPECT_EQ(by.back(), 0);
		found.push_back(by.size() == 3 ? by[1] : -2);
	}
	return found;
}

TEST(ViewDescription, AControlIsDescribedByTheBoxedCaptionBesideIt)
{
	const BRect button(0, 0, 70, 30);
	const struct {
		const char* what;
		std::vector<Piece> pieces;
		std::vector<int> describedBy;
	} kLayouts[] = {
		// Where the caption belongs to the control.
		{"the launcher's two buttons and their captions",
			{{kButton, BRect(0, 0, 70, 30)}, {kButton, BRect(0, 35, 70, 65)},
				{kCaption, BRect(70, 1, 250, 28)}, {kCaption, BRect(70, 36, 250, 63)}},
			{2, 3, -1, -1}},
		{"a caption a little way off", {{kButton, button}, {kCaption, BRect(80, 0, 250, 30)}},
			{1, -1}},
		{"a caption as far off as the button is high",
			{{kButton, button}, {kCaption, BRect(100, 0, 250, 30)}}, {1, -1}},
		{"a caption that begins on the button's last row",
			{{kButton, button}, {kCaption, BRect(70, 30, 250, 60)}}, {1, -1}},
		{"the nearer of two captions",
			{{kButton, button}, {kCaption, BRect(95, 0, 250, 30)},
				{kCaption, BRect(75, 0, 90, 30)}},
			{2, -1, -1}},
		{"of two as near, the one sharing more rows",
			{{kButton, button}, {kCaption, BRect(70, 20, 250, 50)},
				{kCaption, BRect(70, -20, 250, 15)}},
			{2, -1, -1}},
		{"a check box", {{kCheckBox, BRect(0, 0, 70, 20)}, {kCaption, BRect(75, 0, 200, 20)}},
			{1, -1}},
		// Where it does not.
		{"a caption left of the button",
			{{kCaption, BRect(0, 0, 100, 30)}, {kButton, BRect(110, 0, 180, 30)}}, {-1, -1}},
		{"a caption that begins inside the button",
			{{kButton, button}, {kCaption, BRect(60, 0, 250, 30)}}, {-1, -1}},
		{"a caption on the rows below", {{kButton, button}, {kCaption, BRect(70, 31, 250, 60)}},
			{-1, -1}},
		{"a caption on the rows above",
			{{kButton, BRect(0, 40, 70, 70)}, {kCaption, BRect(70, 0, 250, 39)}}, {-1, -1}},
		{"a caption further off than the button is high",
			{{kButton, button}, {kCaption, BRect(101, 0, 250, 30)}}, {-1, -1}},
		{"a label in no box", {{kButton, button}, {kLooseLabel, BRect(75, 0, 250, 30)}}, {-1, -1}},
		{"a box around two labels", {{kButton, button}, {kTwoLabels, BRect(70, 0, 250, 30)}},
			{-1, -1}},
		{"an empty box", {{kButton, button}, {kEmptyBox, BRect(70, 0, 250, 30)}}, {-1, -1}},
		{"a hidden caption", {{kButton, button}, {kHiddenCaption, BRect(70, 0, 250, 30)}},
			{-1, -1}},
		{"a hidden button", {{kHiddenButton, button}, {kCaption, BRect(70, 0, 250, 30)}}, {-1, -1}},
		{"a button Tab never visits",
			{{kUnfocusableButton, button}, {kCaption, BRect(70, 0, 250, 30)}}, {-1, -1}},
		{"a caption in a panel of its own",
			{{kButton, button}, {kPanelCaption, BRect(70, 0, 250, 30)}}, {-1, -1}},
	};
	for (const auto& layout : kLayouts)
		EXPECT_EQ(DescribedBy(layout.pieces), layout.describedBy) << layout.what;
}

// An alert's text stands above and left of its buttons, in no box: it says
// what the alert is about, and describes none of them.
TEST(ViewDescription, AnAlertsButtonsAreDescribedByNothingBesideThem)
{
	setenv("KIT_BACKEND", "headless", 1);
	BApplication app("application/x-vnd.Tolvanek-view-description-test");
	BAlert* alert = new BAlert("Check BFS", "This will do a check-up and correct errors.", "Cancel",
		"Later", "Ok check it", B_WIDTH_AS_USUAL, B_INFO_ALERT);
	ViewNode tree;
	ASSERT_TRUE(alert->Lock());
	ViewTree::Describe(alert->ChildAt(0), &tree);
	alert->Unlock();
	int buttons = 0;
	for (const ViewNode& node : tree.children) {
		if (node.role != ViewRole::kPushButton)
			continue;
		buttons++;
		EXPECT_TRUE(node.describedBy.empty()) << node.label;
	}
	EXPECT_EQ(buttons, 3);
	alert->Quit();
}

} // namespace
