// SPDX-License-Identifier: MIT
// The translator a program keeps started ahead (StartSpareTranslator in
// Translator.h), and what becomes of one that was used.
#ifndef KIT_SPARE_TRANSLATOR_H
#define KIT_SPARE_TRANSLATOR_H

#include <string>

#include "translation/TranslatorProcess.h"

namespace kit {

// Takes the spare when there is one and it is the translator at path; a
// spare of another translator is ended.
bool TakeSpare(const std::string& path, Running* translator);

// Ends a translator whose answer is in: at once when no spares are wanted,
// otherwise on a housekeeping thread that reaps it and starts the next spare
// from launch.
void Finish(Running* translator, Launch launch);

} // namespace kit

#endif
