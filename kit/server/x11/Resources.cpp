// SPDX-License-Identifier: MIT
#include "server/x11/Resources.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace kit {
namespace x11 {

namespace {

std::string Trimmed(const std::string& text)
{
	const size_t first = text.find_first_not_of(" \t");
	if (first == std::string::npos)
		return std::string();
	// The carriage return is cut at the end only, for lines that end in one.
	const size_t last = text.find_last_not_of(" \t\r");
	return text.substr(first, last - first + 1);
}

} // namespace

double DpiFromResources(const std::string& database)
{
	std::istringstream lines(database);
	std::string line;
	double dpi = 0;
	while (std::getline(lines, line)) {
		const size_t colon = line.find(':');
		if (colon == std::string::npos || Trimmed(line.substr(0, colon)) != "Xft.dpi")
			continue;
		const std::string value = Trimmed(line.substr(colon + 1));
		char* end = nullptr;
		// A value counts only when strtod reads all of it: "96dpi" stops at the d and gives 0,
		// which also replaces a good earlier setting.
		const double number = std::strtod(value.c_str(), &end);
		// The last setting of a name wins, as in the database itself.
		dpi = end != value.c_str() && *end == '\0' && std::isfinite(number) && number > 0
			? number : 0;
	}
	return dpi;
}

float ScaleForDpi(double dpi)
{
	// Written as a negation so that NaN gives 1 as well.
	if (!(dpi > 0))
		return 1;
	// 120 dpi is 1.25 and gives 1, while 40 dpi rounds to 0 and is raised to 1.
	return float(std::clamp(std::round(dpi / 96.0), 1.0, 16.0));
}

} // namespace x11
} // namespace kit
