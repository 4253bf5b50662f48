// Keys as BeOS programs see them: the B_KEY_DOWN bytes of keys that
// InterfaceDefs.h does not name, and the US layout's shifted characters,
// shared by the host's keyboard and by injected keys.
#ifndef KIT_SERVER_KEYBOARD_H
#define KIT_SERVER_KEYBOARD_H

namespace kit {

const char kHomeKey = 0x01;
const char kEndKey = 0x04;
const char kInsertKey = 0x05;
const char kPageUpKey = 0x0b;
const char kPageDownKey = 0x0c;

namespace keyboard {

inline constexpr char kUnshifted[] = "1234567890-=[]\\;',./`";
inline constexpr char kShifted[] = "!@#$%^&*()_+{}|:\"<>?~";

// What the key of character `c` types with shift held.
inline char Shifted(char c)
{
	if (c >= 'a' && c <= 'z')
		return char(c - 'a' + 'A');
	for (int i = 0; kUnshifted[i] != '\0'; i++) {
		if (kUnshifted[i] == c)
			return kShifted[i];
	}
	return c;
}

// Whether typing `c` takes shift.
inline bool NeedsShift(char c)
{
	if (c >= 'A' && c <= 'Z')
		return true;
	for (int i = 0; kShifted[i] != '\0'; i++) {
		if (kShifted[i] == c)
			return true;
	}
	return false;
}

} // namespace keyboard
} // namespace kit

#endif
