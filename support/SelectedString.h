#pragma once

#include <string>
#include <string_view>

#include "support/TextEncoding.h"

// The string that "open the selected string" hands to the desktop, made from
// the selected text of the content view (bytes in `encoding`, the book's):
// only its first line, without blanks and control characters at either end,
// and with "mailto:" put in front of a bare mail address.
std::string SelectedStringToOpen(std::string_view selection,
                                 TextEncoding encoding = TextEncoding::Cp932);
