/*
 * Turns advert settings and a run's overrides from text into checked values, stopping at the first
 * fault with an empty result and a message in `error`. Load and FromJsonText differ only in where
 * the document comes from: both hand it to FromJson, which refuses unknown keys and then reads the
 * fields through a Reader. Overrides::Parse applies its own ranges and records which values were
 * given, and ApplyTo lays those over a Settings without checking them again.
 */
#include "engine/ads/AdSettings.h"

#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/Assets.h"

namespace sd::ads {

namespace {

using nlohmann::json;

// Keeps a wrong value short enough for an error message: over 40 bytes it is cut to 37 and three
// dots.
std::string Shown(const json& v) {
  std::string s = v.dump();
  return s.size() > 40 ? s.substr(0, 37) + "..." : s;
}

// Reads single fields of one document. It holds references only, so the document, the file name
// and the error text must outlive it. A method returns false once it has written the error, which
// lets FromJson chain the calls.
struct Reader {
  const json& doc;
  const std::string& file;
  std::string& error;

  // The result is false so that a caller can report and return in one statement, giving for
  // example: ads.json: "fillRate" must be a number from 0 to 1, found 2.
  bool Fail(const std::string& key, const std::string& what) {
    error = file + ": \"" + key + "\" " + what;
    return false;
  }
  bool Text(const char* key, std::string& out, bool required) {
    // An optional key that is absent counts as success and leaves `out` with the default it had.
    if (!doc.contains(key)) return required ? Fail(key, "is missing (a non-empty text)") : true;
    const json& v = doc[key];
    if (!v.is_string() || v.get<std::string>().empty())
      return Fail(key, "must be a non-empty text, found " + Shown(v));
    out = v.get<std::string>();
    return true;
  }
  bool Number(const char* key, double& out, double min, double max, const std::string& range) {
    if (!doc.contains(key)) return true;
    const json& v = doc[key];
    // The type test must come first, because reading a text as a double throws. Both bounds are
    // themselves allowed.
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < min || v.get<double>() > max)
      return Fail(key, "must be " + range + ", found " + Shown(v));
    out = v.get<double>();
    return true;
  }
  bool Int(const char* key, int& out, int min) {
    if (!doc.contains(key)) return true;
    const json& v = doc[key];
    // A value written as 3.0 is refused, since JSON stores it as a floating-point number. The
    // range is tested as long long, up to 1000000, so the cast to int below keeps the value.
    if (!v.is_number_integer() || v.get<long long>() < min || v.get<long long>() > 1000000)
      return Fail(key, "must be a whole number from " + std::to_string(min) + ", found " + Shown(v));
    out = static_cast<int>(v.get<long long>());
    return true;
  }
};

std::optional<Settings> FromJson(const json& doc, const std::string& file, std::string& error) {
  if (!doc.is_object()) {
    error = file + ": expected an object of advert settings";
    return std::nullopt;
  }
  // Refusing other keys means that a misspelt optional setting is reported instead of quietly
  // keeping its default. A new setting needs an entry here as well as a read in the chain below.
  static const std::set<std::string> known = {"appId",
                                              "interstitialUnit",
                                              "rewardedUnit",
                                              "fillRate",
                                              "loadLatency",
                                              "duration",
                                              "closableAfter",
                                              "rewardType",
                                              "rewardAmount",
                                              "interstitialAfterLevel",
                                              "interstitialInterval"};
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    if (!known.count(it.key())) {
      error = file + ": unknown key \"" + it.key() + "\"";
      return std::nullopt;
    }
  }
  Settings s;
  Reader r{doc, file, error};
  // The chain stops at the first failure, so `error` describes the earliest bad field in this
  // order. Only the three ids are required.
  const bool ok =
      r.Text("appId", s.appId, true) && r.Text("interstitialUnit", s.interstitialUnit, true) &&
      r.Text("rewardedUnit", s.rewardedUnit, true) &&
      r.Number("fillRate", s.fillRate, 0, 1, "a number from 0 to 1") &&
      r.Number("loadLatency", s.loadLatency, 0, 3600, "seconds from 0 to 3600") &&
      r.Number("duration", s.duration, 0.01, 3600, "seconds above 0, at most 3600") &&
      r.Number("closableAfter", s.closableAfter, 0, 3600, "seconds from 0 to 3600") &&
      r.Text("rewardType", s.rewardType, false) && r.Int("rewardAmount", s.rewardAmount, 0) &&
      r.Int("interstitialAfterLevel", s.interstitialAfterLevel, 0) &&
      r.Number("interstitialInterval", s.interstitialInterval, 0, 86400, "seconds from 0 to 86400");
  if (!ok) return std::nullopt;
  return s;
}

}  // namespace

std::optional<Settings> Settings::Load(const std::string& file, std::string& error) {
  auto doc = Assets::ReadJson(file, error);
  if (!doc) return std::nullopt;
  return FromJson(*doc, file, error);
}

std::optional<Settings> Settings::FromJsonText(const std::string& text, const std::string& file,
                                               std::string& error) {
  // The last argument turns exceptions off: broken text yields a discarded value, tested next.
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    error = file + ": not valid JSON";
    return std::nullopt;
  }
  return FromJson(doc, file, error);
}

// Reads comma-separated name=value parts. "fill=0.5,every=90" sets fillRate and interval and
// leaves the other three empty.
std::optional<Overrides> Overrides::Parse(std::string_view text, std::string& error) {
  Overrides o;
  if (text.empty()) {
    error = "expected fill=F,latency=S,duration=S,after=N,every=S (any of them), found nothing";
    return std::nullopt;
  }
  size_t start = 0;
  // Start may equal the size: after "fill=1," one more, empty part is read and refused for having
  // no equals sign. The last part moves start past the size, which ends the loop.
  while (start <= text.size()) {
    const size_t comma = text.find(',', start);
    const std::string part(
        text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    start = comma == std::string_view::npos ? text.size() + 1 : comma + 1;
    const size_t eq = part.find('=');
    if (eq == std::string::npos) {
      error = "part '" + part + "' must read name=value (fill, latency, duration, after or every)";
      return std::nullopt;
    }
    const std::string name = part.substr(0, eq), value = part.substr(eq + 1);
    char* end = nullptr;
    const double v = std::strtod(value.c_str(), &end);
    // The whole value must be used up, so "1.5s" fails, and "inf" and "nan" fail as not finite.
    // The empty value needs its own test, because strtod then stops at the terminator too.
    const bool number = !value.empty() && end && *end == '\0' && std::isfinite(v);
    std::optional<double>* slot = nullptr;
    std::string range;
    bool ok = number;
    if (name == "fill") {
      slot = &o.fillRate;
      range = "a fill rate from 0 to 1";
      ok = ok && v >= 0 && v <= 1;
    } else if (name == "latency") {
      slot = &o.loadLatency;
      range = "seconds from 0 to 3600";
      ok = ok && v >= 0 && v <= 3600;
    } else if (name == "duration") {
      slot = &o.duration;
      range = "seconds above 0, at most 3600";
      ok = ok && v > 0 && v <= 3600;
    } else if (name == "after") {
      slot = &o.afterLevel;
      range = "a whole number of levels from 0 to 1000";
      // Whole numbers only, so 2.5 is refused and the cast to int in ApplyTo is exact.
      ok = ok && v >= 0 && v <= 1000 && v == std::floor(v);
    } else if (name == "every") {
      slot = &o.interval;
      range = "seconds from 0 to 86400";
      ok = ok && v >= 0 && v <= 86400;
    } else {
      error = "part '" + part + "': unknown name '" + name + "' (fill, latency, duration, after or every)";
      return std::nullopt;
    }
    // An earlier part has already filled this field. This is tested before the range, so a
    // repeated name is reported as such even when its second value is bad.
    if (slot->has_value()) {
      error = "part '" + part + "': " + name + " is given twice";
      return std::nullopt;
    }
    if (!ok) {
      error = "part '" + part + "': " + name + " must be " + range + ", not '" + value + "'";
      return std::nullopt;
    }
    *slot = v;
  }
  return o;
}

void Overrides::ApplyTo(Settings& s) const {
  // These tests ask whether a value was given, not whether it is nonzero: "fill=0" does replace
  // the fill rate.
  if (fillRate) s.fillRate = *fillRate;
  if (loadLatency) s.loadLatency = *loadLatency;
  if (duration) s.duration = *duration;
  if (afterLevel) s.interstitialAfterLevel = static_cast<int>(*afterLevel);
  if (interval) s.interstitialInterval = *interval;
}

}  // namespace sd::ads
