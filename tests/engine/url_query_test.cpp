/*
 * Runs a table of addresses through sd::WithQueryValue with the key "id", compares each result as
 * exact text, and then asks sd::IsOpenableWebAddress to accept it.
 */
#include <gtest/gtest.h>

#include "engine/device/UrlQuery.h"
#include "engine/device/WebAddress.h"

namespace {

TEST(UrlQuery, SetsOneKeyAndKeepsTheRestOfTheAddress) {
  struct Case {
    const char* url;
    const char* value;
    const char* want;
  };
  // The pair takes the place of the first "id", or goes last, but before any '#' part. Empty
  // pieces vanish, so "?&&hl=en&" turns into "?hl=en&id=x", while a bare "x" without '=' is kept.
  const Case cases[] = {
      {"https://s.example/details", "com.a.b", "https://s.example/details?id=com.a.b"},
      {"https://s.example/d?hl=en", "x", "https://s.example/d?hl=en&id=x"},
      {"https://s.example/d?id=old&hl=en", "new", "https://s.example/d?id=new&hl=en"},
      // Only the exact key is replaced; a repeated key keeps one place.
      {"https://s.example/d?ids=1&id=a&id=b&x", "n", "https://s.example/d?ids=1&id=n&x"},
      {"https://s.example/d?", "x", "https://s.example/d?id=x"},
      {"https://s.example/d?&&hl=en&", "x", "https://s.example/d?hl=en&id=x"},
      {"https://s.example/d#top", "x", "https://s.example/d?id=x#top"},
      {"https://s.example/d?id=a#x?id=b", "n", "https://s.example/d?id=n#x?id=b"},
      {"https://s.example/d", "a b&c=d/\xc3\xa9", "https://s.example/d?id=a%20b%26c%3Dd%2F%C3%A9"},
  };
  for (const Case& c : cases) {
    std::string got = sd::WithQueryValue(c.url, "id", c.value);
    EXPECT_EQ(got, c.want) << c.url;
    // Whatever the value, the link stays one the device will open.
    EXPECT_TRUE(sd::IsOpenableWebAddress(got)) << got;
  }
}

}  // namespace
