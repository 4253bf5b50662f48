// SPDX-License-Identifier: MIT
#include "server/x11/ResourceDatabase.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace kit {
namespace x11 {

namespace {

// The database is split by hand: a stream would start libstdc++'s locale
// machinery, some 600 kB of resident pages for one line read at start-up.
std::string_view Trimmed(std::string_view text)
{
	const size_t first = text.find_first_not_of(" \t");
	if (first == std::string_view::npos)
		return std::string_view();
	const size_t last = text.find_last_not_of(" \t\r");
	return text.substr(first, last - first + 1);
}

} // namespace

double DpiFromResources(const std::string& database)
{
	const std::string_view all(database);
	double dpi = 0;
	for (size_t start = 0; start < all.size();) {
		size_t end = all.find('\n', start);
		if (end == std::string_view::npos)
			end = all.size();
		const std::string_view line = all.substr(start, end - start);
		start = end + 1;
		const size_t colon = line.find(':');
		if (colon == std::string_view::npos || Trimmed(line.substr(0, colon)) != "Xft.dpi")
			continue;
		// strtod needs a terminated string; the value is copied so that it
		// stops at the line's end, not at the database's.
		const std::string value(Trimmed(line.substr(colon + 1)));
		char* stop = nullptr;
		const double number = std::strtod(value.c_str(), &stop);
		// The last setting of a name wins, as in the database itself.
		dpi = stop != value.c_str() && *stop == '\0' && std::isfinite(number) && number > 0 ? number
																							: 0;
	}
	return dpi;
}

float ScaleForDpi(double dpi)
{
	if (!(dpi > 0))
		return 1;
	return float(std::clamp(std::round(dpi / 96.0), 1.0, 16.0));
}

} // namespace x11
} // namespace kit
