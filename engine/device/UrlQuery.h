#pragma once
// Building web addresses to open on the device, such as a store listing with the app's id.
#include <string>
#include <string_view>

namespace sd {

// url with the query key set to value: an existing key of that name is replaced, otherwise the
// pair is appended ("?" or "&"); a fragment ("#...") stays at the end. The value is
// percent-encoded except for unreserved characters (letters, digits, "-", ".", "_", "~").
std::string WithQueryValue(std::string_view url, std::string_view key, std::string_view value);

}  // namespace sd
