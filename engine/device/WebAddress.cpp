/*
 * Decides whether an address may be opened, from its text alone and without looking anything up.
 * The scheme is matched first, then the whole address is decoded code point by code point, and
 * last the host is cut out of the authority. The first test that fails ends the check through
 * Refuse, which supplies both the reason and the false result.
 */
#include "engine/device/WebAddress.h"

#include <cstdint>

namespace sd {

namespace {

// The prefix must be in lower case, as only s is folded; the folding covers ASCII and ignores the
// locale.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// Controls (C0, DEL, C1) and the Unicode space characters.
bool IsForbiddenCodePoint(std::uint32_t cp) {
  if (cp <= 0x20 || (cp >= 0x7f && cp <= 0x9f)) return true;
  if (cp == 0xa0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200a)) return true;
  if (cp == 0x2028 || cp == 0x2029 || cp == 0x202f || cp == 0x205f || cp == 0x3000 || cp == 0xfeff)
    return true;
  return false;
}

// Decodes one UTF-8 sequence at s[i]; false when it is malformed (overlong, surrogate, truncated).
bool DecodeUtf8(std::string_view s, std::size_t& i, std::uint32_t& cp) {
  auto b = static_cast<unsigned char>(s[i]);
  int extra;
  // The smallest code point that needs this many bytes. C0 80 decodes to 0, below 0x80, so it is
  // refused as overlong.
  std::uint32_t min;
  if (b < 0x80) {
    cp = b;
    ++i;
    return true;
  } else if ((b & 0xe0) == 0xc0) {
    extra = 1, cp = b & 0x1f, min = 0x80;
  } else if ((b & 0xf0) == 0xe0) {
    extra = 2, cp = b & 0x0f, min = 0x800;
  } else if ((b & 0xf8) == 0xf0) {
    extra = 3, cp = b & 0x07, min = 0x10000;
  } else {
    return false;
  }
  // The last continuation byte sits at i + extra and must exist before the loop reads it. On any
  // failure i stays where it was.
  if (i + static_cast<std::size_t>(extra) >= s.size()) return false;
  for (int k = 1; k <= extra; ++k) {
    auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xc0) != 0x80) return false;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (c & 0x3f);
  }
  if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
  i += static_cast<std::size_t>(extra) + 1;
  return true;
}

bool Refuse(std::string* whyNot, const char* reason) {
  if (whyNot) *whyNot = reason;
  return false;
}

}  // namespace

bool IsOpenableWebAddress(std::string_view url, std::string* whyNot) {
  std::size_t schemeLength;
  if (StartsWithNoCase(url, "https://")) {
    schemeLength = 8;
  } else if (StartsWithNoCase(url, "http://")) {
    schemeLength = 7;
  } else {
    return Refuse(whyNot, "only http:// and https:// addresses are opened");
  }

  for (std::size_t i = 0; i < url.size();) {
    std::uint32_t cp;
    if (!DecodeUtf8(url, i, cp)) return Refuse(whyNot, "the address is not valid UTF-8");
    if (IsForbiddenCodePoint(cp))
      return Refuse(whyNot, "the address holds a control character or white space");
  }

  // Authority: up to the path, query or fragment; the host is what is left without the user part
  // and the port.
  std::string_view authority = url.substr(schemeLength);
  // A backslash ends the authority too, since browsers treat it as a slash in http addresses.
  authority = authority.substr(0, authority.find_first_of("/?#\\"));
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view host = authority;
  // Brackets come before the port split because an IPv6 host has colons of its own. Empty brackets
  // leave an empty host, refused below.
  if (!host.empty() && host.front() == '[') {
    auto close = host.find(']');
    if (close == std::string_view::npos) return Refuse(whyNot, "the address has an unclosed [ in its host");
    host = host.substr(1, close - 1);
  } else if (auto colon = host.find(':'); colon != std::string_view::npos) {
    host = host.substr(0, colon);
  }
  if (host.empty()) return Refuse(whyNot, "the address has no host");
  return true;
}

}  // namespace sd
