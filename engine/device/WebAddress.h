#pragma once
#include <string>
#include <string_view>

namespace sd {

// Whether url is a web address the game may hand to a browser: an http:// or https:// scheme (any
// letter case), a non-empty host, valid UTF-8, and no control character or white space anywhere.
// When it is not, and whyNot is given, says what is wrong.
bool IsOpenableWebAddress(std::string_view url, std::string* whyNot = nullptr);

}  // namespace sd
