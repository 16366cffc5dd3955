/*
 * Sets one key in an address's query by splitting it into base, query items and fragment and
 * joining them again. Other non-empty items keep their order and text; only the new value goes
 * through Encode.
 */
#include "engine/device/UrlQuery.h"

#include <vector>

namespace sd {

namespace {
std::string Encode(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    // Unsigned, so a byte above 0x7f gives a table index from 8 to 15 and not a negative one: the
    // bytes C3 A9 become %C3%A9.
    auto u = static_cast<unsigned char>(c);
    // ASCII only, whatever the C locale says a letter is.
    bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += c;
    } else {
      out += '%';
      out += hex[u >> 4];
      out += hex[u & 15];
    }
  }
  return out;
}
}  // namespace

std::string WithQueryValue(std::string_view url, std::string_view key, std::string_view value) {
  std::string_view fragment;
  // Cut off first, so a ? inside the fragment is not taken for the start of the query.
  if (auto hash = url.find('#'); hash != std::string_view::npos) {
    fragment = url.substr(hash);
    url = url.substr(0, hash);
  }
  std::string pair = std::string(key) + "=" + Encode(value);

  auto q = url.find('?');
  if (q == std::string_view::npos) return std::string(url) + "?" + pair + std::string(fragment);

  // Rebuild the query: the pair takes the place of the key's first occurrence, later ones go.
  std::vector<std::string_view> items;
  bool placed = false;
  std::string_view query = url.substr(q + 1);
  while (true) {
    auto amp = query.find('&');
    std::string_view item = query.substr(0, amp);
    // Without a = the whole item is the name, so a bare id matches too. Setting id to 9 turns
    // a=1&id=2&b&id=4 into a=1&id=9&b.
    if (item.substr(0, item.find('=')) == key) {
      if (!placed) items.push_back(pair);
      placed = true;
    } else if (!item.empty()) {
      items.push_back(item);
    }
    if (amp == std::string_view::npos) break;
    query = query.substr(amp + 1);
  }
  if (!placed) items.push_back(pair);

  std::string out(url.substr(0, q + 1));
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += '&';
    out += items[i];
  }
  return out + std::string(fragment);
}

}  // namespace sd
