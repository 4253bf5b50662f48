// SPDX-License-Identifier: MIT
// bootman: a stand-in for the BeOS boot menu manager. It shows the disks and
// partitions the boot menu could offer, read from the kernel's partition table,
// and changes nothing.

#include <Application.h>
#include <Button.h>
#include <StringView.h>
#include <View.h>
#include <Window.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

static const char* kSignature = "application/x-vnd.Be-bootman";
static const char* kTitle = "Boot Manager";
static const char* kHeading = "Partitions the boot menu can offer:";
static const char* kNone = "No partitions found.";
static const char* kCloseLabel = "Close";
static const char* kPartitionTable = "/proc/partitions";
static const float kWidth = 300;
static const float kLineHeight = 16;
static const int32 kMaxLines = 24;

static const uint32 MSG_CLOSE = 'Clse';

static std::string HumanSize(unsigned long long kilobytes)
{
	const char* units[] = {"KB", "MB", "GB", "TB"};
	double size = (double)kilobytes;
	int unit = 0;
	while (size >= 1024 && unit < 3) {
		size /= 1024;
		unit++;
	}
	char text[32];
	snprintf(text, sizeof(text), "%.1f %s", size, units[unit]);
	return text;
}

// One line for each block device: its name and size.
static std::vector<std::string> ReadPartitions()
{
	std::vector<std::string> lines;
	FILE* table = fopen(kPartitionTable, "r");
	if (table == NULL)
		return lines;
	char line[256];
	while (fgets(line, sizeof(line), table) != NULL) {
		unsigned major, minor;
		unsigned long long blocks;
		char name[64];
		if (sscanf(line, " %u %u %llu %63s", &major, &minor, &blocks, name) != 4)
			continue;
		lines.push_back(std::string(name) + "    " + HumanSize(blocks));
	}
	fclose(table);
	return lines;
}

class BootManWindow : public BWindow {
public:
	BootManWindow(const std::vector<std::string>& partitions);

	virtual void MessageReceived(BMessage* message);
	virtual bool QuitRequested();
};

BootManWindow::BootManWindow(const std::vector<std::string>& partitions)
	: BWindow(
		BRect(420, 140, 420 + kWidth,
			140 + kLineHeight * 4 + kLineHeight * (partitions.empty() ? 1 : partitions.size())),
		kTitle, B_TITLED_WINDOW, B_NOT_RESIZABLE | B_NOT_ZOOMABLE)
{
	BView* panel = new BView(Bounds(), NULL, B_FOLLOW_ALL_SIDES, 0);
	panel->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	AddChild(panel);

	BRect line(10, 6, kWidth - 10, 6 + kLineHeight - 1);
	panel->AddChild(new BStringView(line, NULL, kHeading));
	if (partitions.empty()) {
		line.OffsetBy(0, kLineHeight);
		panel->AddChild(new BStringView(line, NULL, kNone));
	}
	for (const std::string& partition : partitions) {
		line.OffsetBy(0, kLineHeight);
		panel->AddChild(new BStringView(line.OffsetByCopy(10, 0), NULL, partition.c_str()));
	}

	BRect bounds = Bounds();
	BButton* close = new BButton(
		BRect(bounds.right - 85, bounds.bottom - 34, bounds.right - 10, bounds.bottom - 10), NULL,
		kCloseLabel, new BMessage(MSG_CLOSE));
	panel->AddChild(close);
	close->MakeDefault(true);
}

void BootManWindow::MessageReceived(BMessage* message)
{
	if (message->what == MSG_CLOSE) {
		PostMessage(B_QUIT_REQUESTED);
		return;
	}
	BWindow::MessageReceived(message);
}

bool BootManWindow::QuitRequested()
{
	be_app->PostMessage(B_QUIT_REQUESTED);
	return true;
}

int main()
{
	BApplication app(kSignature);
	std::vector<std::string> partitions = ReadPartitions();
	if ((int32)partitions.size() > kMaxLines)
		partitions.resize(kMaxLines);
	BootManWindow* window = new BootManWindow(partitions);
	window->Show();
	app.Run();
	return 0;
}
