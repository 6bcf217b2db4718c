/*
 * Parses semantic version strings into numeric parts and pre-release identifiers, orders two of
 * them by precedence, and reads a JSON update feed to decide whether it offers a newer release for
 * one platform. parse_version feeds compare_versions. newer_release calls compare_versions to
 * weigh the feed's version against the running one before it looks at any platform entry. A
 * version that fails to parse turns the comparison, and so the feed check, into an error.
 */
#include "plugins/updater/update_feed.h"

#include <charconv>
#include <vector>

#include <nlohmann/json.hpp>

namespace shell {

namespace {

// One parsed version; build metadata is cut off before parsing, so it has no field here.
struct Version {
  unsigned long long major = 0, minor = 0, patch = 0;
  std::vector<std::string> prerelease;  // dot-separated identifiers
};

bool is_digits(std::string_view s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos; }

// Accepts digits only, with no leading zero except "0" itself, within unsigned long long. "01" and
// "1x" fail, "0" gives 0, and a value too large for from_chars fails too. whole is the full text,
// used only in the message.
Result<unsigned long long> number(std::string_view s, std::string_view whole) {
  unsigned long long value = 0;
  if (!is_digits(s) || (s.size() > 1 && s.front() == '0') ||
      std::from_chars(s.data(), s.data() + s.size(), value).ec != std::errc()) {
    return error("invalid version: " + std::string(whole));
  }
  return value;
}

// Splits on every separator and keeps empty parts: "a..b" gives "a", "", "b"; "1." gives "1", "";
// "" gives one empty part. Callers rely on these empty parts to reject empty components.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  for (;;) {
    auto at = s.find(sep);
    parts.push_back(s.substr(0, at));
    if (at == std::string_view::npos) return parts;
    s.remove_prefix(at + 1);
  }
}

Result<Version> parse_version(std::string_view text) {
  std::string_view s = text;
  if (!s.empty() && (s.front() == 'v' || s.front() == 'V')) s.remove_prefix(1);
  s = s.substr(0, s.find('+'));  // build metadata has no precedence
  Version v;
  // The core ends at the first '-', so "1.2.3-rc.1" gives core "1.2.3". "-1.2.3" gives an empty
  // core, which splits into one part and fails the count check.
  std::string_view core = s.substr(0, s.find('-'));
  auto numbers = split(core, '.');
  if (numbers.size() != 3) return error("invalid version: " + std::string(text));
  v.major = TRY(number(numbers[0], text));
  v.minor = TRY(number(numbers[1], text));
  v.patch = TRY(number(numbers[2], text));
  if (auto dash = s.find('-'); dash != std::string_view::npos) {
    // A dash with nothing after it, as in "1.2.3-", yields one empty identifier and fails. Each
    // identifier may hold only ASCII letters, digits and '-'.
    for (std::string_view id : split(s.substr(dash + 1), '.')) {
      if (id.empty() || id.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-") !=
                            std::string_view::npos) {
        return error("invalid version: " + std::string(text));
      }
      v.prerelease.emplace_back(id);
    }
  }
  return v;
}

// Returns -1, 0 or 1. Two all-digit identifiers compare by length first and then characterwise, so
// "2" ranks below "11" (length 1 against 2). Any other pair compares as plain strings, so "rc"
// ranks above "beta".
int compare_identifiers(const std::string& a, const std::string& b) {
  bool an = is_digits(a), bn = is_digits(b);
  if (an && bn) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
  }
  if (an != bn) return an ? -1 : 1;  // numeric identifiers rank lower
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

}  // namespace

Result<int> compare_versions(std::string_view a_text, std::string_view b_text) {
  Version a = TRY(parse_version(a_text));
  Version b = TRY(parse_version(b_text));
  // Major, minor and patch are compared in turn and the first difference decides: 0.1.10 against
  // 0.1.9 gives 1 on patch.
  for (auto [x, y] : {std::pair{a.major, b.major}, std::pair{a.minor, b.minor}, std::pair{a.patch, b.patch}}) {
    if (x != y) return x < y ? -1 : 1;
  }
  // A pre-release ranks below its release.
  if (a.prerelease.empty() || b.prerelease.empty()) {
    if (a.prerelease.empty() == b.prerelease.empty()) return 0;
    return a.prerelease.empty() ? 1 : -1;
  }
  // Identifiers are compared pairwise. If all shared ones are equal, the longer list ranks higher,
  // so "alpha" is below "alpha.1".
  for (std::size_t i = 0; i < a.prerelease.size() && i < b.prerelease.size(); ++i) {
    if (int c = compare_identifiers(a.prerelease[i], b.prerelease[i]); c != 0) return c;
  }
  if (a.prerelease.size() == b.prerelease.size()) return 0;
  return a.prerelease.size() < b.prerelease.size() ? -1 : 1;
}

Result<std::optional<AvailableUpdate>> newer_release(std::string_view feed_json, std::string_view current_version,
                                                     std::string_view target) {
  using nlohmann::json;
  // With exceptions off, malformed text yields a discarded value instead of throwing.
  json feed = json::parse(feed_json, nullptr, false);
  if (feed.is_discarded() || !feed.is_object()) return error("the update feed is not a JSON object");
  // A missing key and a non-string value both read as absent.
  auto text = [&](const json& object, const char* key) -> std::optional<std::string> {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  auto version = text(feed, "version");
  if (!version) return error("the update feed has no version");
  // When the feed is not newer, the result is returned before the platform entries are read, so an
  // equal or older feed without platforms is not an error.
  if (TRY(compare_versions(*version, current_version)) <= 0) return std::optional<AvailableUpdate>{};

  auto platforms = feed.find("platforms");
  if (platforms == feed.end() || !platforms->is_object()) return error("the update feed lists no platforms");
  auto platform = platforms->find(std::string(target));
  if (platform == platforms->end() || !platform->is_object()) {
    return error("the update feed has no release for " + std::string(target));
  }
  auto url = text(*platform, "url");
  auto signature = text(*platform, "signature");
  if (!url || url->empty()) return error("the update feed gives no download address for " + std::string(target));
  // An empty string counts as missing for url and signature, since the installer needs both.
  if (!signature || signature->empty()) return error("the update feed gives no signature for " + std::string(target));

  AvailableUpdate update;
  update.version = *version;
  update.current_version = std::string(current_version);
  // pub_date and notes are optional; absent ones become empty strings, which the check reply later
  // leaves out.
  update.date = text(feed, "pub_date").value_or("");
  update.body = text(feed, "notes").value_or("");
  update.url = *url;
  update.signature = *signature;
  return std::optional<AvailableUpdate>{std::move(update)};
}

}  // namespace shell
