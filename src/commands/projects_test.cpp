/*
 * Runs the projects commands against a temporary home, so that projects_dir resolves to the folder
 * below, and compares each JSON reply once it is parsed back. Most tests store records through
 * write_project and write_active_project. They then place hand-made bytes with write_file: cut,
 * nested, non-UTF-8 or BOM-led texts that write_record would refuse to store. The folder has to
 * exist before write_file is used, so each test makes one ordinary write_project call first. Names
 * are always derived with project_file_name, because records are keyed by the hash of their id,
 * not by the id.
 */
#include "commands/projects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>

#include "core/text_encoding.h"
#include "temp_home.h"

namespace vellarion_lib::commands {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using vellarion_test::names_in;
using vellarion_test::read_file;

// Writes the bytes exactly as given, with no check, and fails silently if the folder does not
// exist yet.
void write_file(const fs::path& path, const std::string& content) { std::ofstream(path, std::ios::binary) << content; }

class ProjectsTest : public ::testing::Test {
 protected:
  vellarion_test::TempHome home;
  // The path projects_dir is expected to return under the temporary home;
  // FileNamesAreTheHashOfTheId asserts that they match.
  fs::path folder = home.home() / ".local" / "share" / "app.vellarion.desktop" / "projects";

  // On failure it records the error and returns a null value, so the test goes on failing its
  // expectations instead of throwing from parse.
  ordered_json load() {
    auto loaded = load_projects();
    EXPECT_TRUE(loaded.ok()) << (loaded.ok() ? "" : loaded.error());
    return loaded.ok() ? ordered_json::parse(loaded->text) : ordered_json();
  }

  // ordered_json keeps key order, so this record's dump is the exact text write_project stores,
  // and a file can be compared byte for byte with it.
  static ordered_json record(const std::string& id, int nodes) {
    ordered_json state = {{"id", id}, {"name", "Plan " + id}, {"nodes", ordered_json::array()}};
    for (int i = 0; i < nodes; ++i) state["nodes"].push_back({{"id", "n" + std::to_string(i)}, {"x", 0.1 * i}});
    return {{"state", state}, {"version", 1}};
  }
};

TEST_F(ProjectsTest, FileNamesAreTheHashOfTheId) {
  // A fixed id must always give the same 64-hex-digit name.
  EXPECT_EQ(project_file_name("p1"), "f64551fcd6f07823cb87971cfb91446425da18286b3ab1ef935e0cbd7a69f68a.json");
  // An id no file name could hold still names one file of the folder.
  EXPECT_TRUE(std::regex_match(project_file_name("../../etc/passwd"), std::regex("[0-9a-f]{64}\\.json")));
  // Even an empty id hashes to a name; write_project refuses it before this point.
  EXPECT_EQ(project_file_name(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855.json");
  EXPECT_NE(project_file_name("a"), project_file_name("b"));
  auto dir = projects_dir();
  ASSERT_TRUE(dir.ok());
  EXPECT_EQ(*dir, folder);
}

TEST_F(ProjectsTest, WrittenRecordsLoadBackAsTheyWereWritten) {
  EXPECT_EQ(load().dump(), ordered_json({{"folder", folder.string()},
                                         {"projects", ordered_json::array()},
                                         {"unreadable", ordered_json::array()},
                                         {"active", nullptr}})
                               .dump())
      << "no folder yet: nothing stored, and nothing created";
  // Neither projects_dir nor folder_files creates the folder; a missing folder reads as an empty
  // store.
  EXPECT_FALSE(fs::exists(folder));

  ASSERT_TRUE(write_project({"p1", record("p1", 3).dump()}).ok());
  ASSERT_TRUE(write_project({"p2", record("p2", 0).dump()}).ok());
  // The same id gives the same name, so commit_replacing overwrites the earlier file.
  ASSERT_TRUE(write_project({"p1", record("p1", 5).dump()}).ok());  // replaces the first
  ordered_json active = {{"state", {{"activeProjectId", "p2"}}}, {"version", 1}};
  ASSERT_TRUE(write_active_project({active.dump()}).ok());

  std::vector<std::string> expected{project_file_name("p1"), project_file_name("p2"), std::string(ACTIVE_PROJECT_FILE)};
  std::sort(expected.begin(), expected.end());
  // Three names and no ".part-" file: each write's aside file was renamed into place.
  EXPECT_EQ(names_in(folder), expected) << "one file per project, nothing left aside";
  EXPECT_EQ(read_file(folder / project_file_name("p1")), record("p1", 5).dump());

  ordered_json loaded = load();
  std::map<std::string, ordered_json> by_file;
  // Entries come in hash-name order, not id order, so they are looked up by file.
  for (const auto& entry : loaded["projects"]) by_file[entry["file"].get<std::string>()] = entry["record"];
  EXPECT_EQ(by_file.size(), 2u);
  EXPECT_EQ(by_file[project_file_name("p1")], record("p1", 5));
  EXPECT_EQ(by_file[project_file_name("p2")], record("p2", 0));
  EXPECT_EQ(loaded["active"], active);
  EXPECT_TRUE(loaded["unreadable"].empty());

  ASSERT_TRUE(delete_project({"p1", std::nullopt}).ok());
  // fs::remove with an error_code reports no error for a missing path, so a second delete still
  // succeeds.
  ASSERT_TRUE(delete_project({"p1", std::nullopt}).ok()) << "a project without a file is no error";
  EXPECT_EQ(load()["projects"].size(), 1u);
}

TEST_F(ProjectsTest, FilesThatAreNoJsonObjectAreListedAsUnreadableAndOthersIgnored) {
  ASSERT_TRUE(write_project({"good", record("good", 1).dump()}).ok());
  // 200 nested arrays go past MAX_JSON_DEPTH; ObjectCheck refuses the text as soon as depth
  // exceeds the bound.
  std::string deep(200, '[');
  struct Case {
    std::string id;
    std::string text;
    std::string reason;
  } cases[] = {
      {"cut", R"({"state": {"id": "cut", "no)", "parse error"},
      {"list", "[1, 2]", "not a JSON object"},
      {"number", "7", "not a JSON object"},
      {"deep", "{\"a\":" + deep, "nested deeper than 128 levels"},
      {"empty", "", "parse error"},
  };
  // An empty file reaches sax_parse as "" and fails there as a parse error. A top-level array or
  // number is refused by open and scalar while the depth is still 0.
  for (const auto& c : cases) write_file(folder / project_file_name(c.id), c.text);
  // Neither a project file nor the active record: part files, copies set aside, other names.
  write_file(folder / ("." + project_file_name("x") + ".part-0123456789ab"), "{}");
  write_file(folder / (project_file_name("y") + ".unreadable-5"), "{}");
  write_file(folder / "notes.json", "{}");

  ordered_json loaded = load();
  ASSERT_EQ(loaded["projects"].size(), 1u);
  EXPECT_EQ(loaded["projects"][0]["record"], record("good", 1));
  std::map<std::string, std::string> reasons;
  for (const auto& entry : loaded["unreadable"]) reasons[entry["file"]] = entry["reason"];
  // Exactly the five cases are unreadable, so the three ignored files appear nowhere in the reply.
  ASSERT_EQ(reasons.size(), std::size(cases));
  for (const auto& c : cases) {
    EXPECT_NE(reasons[project_file_name(c.id)].find(c.reason), std::string::npos)
        << c.id << ": " << reasons[project_file_name(c.id)];
  }
  // 9 files: one good record, five bad ones and three ignored ones, all still in place.
  EXPECT_EQ(names_in(folder).size(), 9u) << "loading moves nothing";
}

// What the page could not read back as the backend passes it on: bytes that
// are not UTF-8 (a record cut inside a character, stray bytes in a string),
// and a byte-order mark, which JSON text does not begin with.
TEST_F(ProjectsTest, FilesThePageCouldNotReadAreUnreadableAndTheLoadGoesOn) {
  ASSERT_TRUE(write_project({"good", record("good", 1).dump()}).ok());
  struct Case {
    std::string id;
    std::string text;
    std::string reason;
  } cases[] = {
      {"cut", "{\"state\": {\"id\": \"cut\", \"name\": \"Caf\xC3", "ill-formed UTF-8 byte"},
      {"stray", "{\"state\": {\"id\": \"stray\", \"name\": \"a\xFF\xFE\"}, \"version\": 1}", "ill-formed UTF-8 byte"},
      {"bom", "\xEF\xBB\xBF" + record("bom", 1).dump(), "byte-order mark"},
  };
  // nlohmann's parser reports bad UTF-8 inside a string as a parse error; the BOM case is caught
  // by check_json_object's starts_with test, because the parser would skip the mark.
  for (const auto& c : cases) write_file(folder / project_file_name(c.id), c.text);

  auto loaded = load_projects();
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  // The parser's reason quotes the bad bytes; parse_error passes it through lossy_utf8, so the
  // assembled reply stays valid UTF-8.
  EXPECT_EQ(shell::lossy_utf8(loaded->text), loaded->text) << "the reply is UTF-8";
  ordered_json folder_json = ordered_json::parse(loaded->text);
  ASSERT_EQ(folder_json["projects"].size(), 1u);
  EXPECT_EQ(folder_json["projects"][0]["record"], record("good", 1));
  std::map<std::string, std::string> reasons;
  for (const auto& entry : folder_json["unreadable"]) reasons[entry["file"]] = entry["reason"];
  ASSERT_EQ(reasons.size(), std::size(cases));
  for (const auto& c : cases) {
    EXPECT_NE(reasons[project_file_name(c.id)].find(c.reason), std::string::npos)
        << c.id << ": " << reasons[project_file_name(c.id)];
  }
}

TEST_F(ProjectsTest, ManyFilesAreReadTogetherAndListedInNameOrder) {
  std::set<std::string> broken;
  // With 60 files and 16 per thread, on_several_threads starts at most 3 helpers next to the
  // caller; fewer when the hardware has fewer cores.
  for (int i = 0; i < 60; ++i) {
    std::string id = "p" + std::to_string(i);
    ASSERT_TRUE(write_project({id, record(id, i % 4).dump()}).ok());
    if (i % 7 == 0) {
      // Every seventh id (0, 7, …, 56) is overwritten, so 9 of the 60 files are broken and 51
      // load.
      write_file(folder / project_file_name(id), "{cut");
      broken.insert(project_file_name(id));
    }
  }
  ordered_json loaded = load();
  std::vector<std::string> files;
  for (const auto& entry : loaded["projects"]) {
    files.push_back(entry["file"]);
    // Each record names its own id, which shows that no thread wrote its text into another file's
    // slot.
    EXPECT_EQ(entry["record"]["state"]["name"], "Plan " + entry["record"]["state"]["id"].get<std::string>());
  }
  EXPECT_EQ(files.size(), 60u - broken.size());
  // folder_files sorts before reading, and results are stored by index, so thread timing cannot
  // reorder them.
  EXPECT_TRUE(std::is_sorted(files.begin(), files.end()));
  std::set<std::string> unreadable;
  for (const auto& entry : loaded["unreadable"]) unreadable.insert(entry["file"]);
  EXPECT_EQ(unreadable, broken);
}

// The listing gives what each file says of its workflow, judged as the load
// judges the file; the records are read by name afterwards.
TEST_F(ProjectsTest, TheListingSummarisesEachFileAndTheRecordsAreReadByName) {
  EXPECT_EQ(ordered_json::parse(list_projects()->text).dump(), ordered_json({{"folder", folder.string()},
                                                                             {"projects", ordered_json::array()},
                                                                             {"unreadable", ordered_json::array()},
                                                                             {"active", nullptr}})
                                                                   .dump())
      << "no folder yet";
  ordered_json full = record("p1", 3);
  full["state"]["createdAt"] = 5;
  full["state"]["lastModified"] = 1.5e12;
  // edges is set only here; the summary for p1 carries an edgeCount, and p2's summary has none.
  full["state"]["edges"] = ordered_json::array({{{"id", "e"}}});
  ASSERT_TRUE(write_project({"p1", full.dump()}).ok());
  ASSERT_TRUE(write_project({"p2", record("p2", 0).dump()}).ok());
  ordered_json active = {{"state", {{"activeProjectId", "p2"}}}, {"version", 1}};
  ASSERT_TRUE(write_active_project({active.dump()}).ok());
  write_file(folder / project_file_name("cut"), R"({"state": {"id": "cut", "no)");
  write_file(folder / project_file_name("bom"), "\xEF\xBB\xBF" + record("bom", 1).dump());
  write_file(folder / project_file_name("stray"), "{\"state\": {\"id\": \"stray\", \"name\": \"a\xFF\"}}");
  write_file(folder / project_file_name("list"), "[1]");

  auto listed = list_projects();
  ASSERT_TRUE(listed.ok()) << listed.error();
  EXPECT_EQ(shell::lossy_utf8(listed->text), listed->text) << "the reply is UTF-8";
  ordered_json listing = ordered_json::parse(listed->text);
  std::map<std::string, ordered_json> by_file;
  for (const auto& entry : listing["projects"]) by_file[entry["file"].get<std::string>()] = entry;
  ASSERT_EQ(by_file.size(), 2u);
  const auto& p1 = by_file[project_file_name("p1")];
  // list_one counts the bytes of the whole file as read, not of the summary.
  EXPECT_EQ(p1["bytes"], fs::file_size(folder / project_file_name("p1")));
  EXPECT_EQ(p1["summary"], ordered_json::parse(R"({"version":1,"state":{"id":"p1","name":"Plan p1","createdAt":5,)"
                                               R"("lastModified":1.5e12,"nodeCount":3,"edgeCount":1}})"));
  EXPECT_EQ(by_file[project_file_name("p2")]["summary"],
            ordered_json::parse(R"({"version":1,"state":{"id":"p2","name":"Plan p2","nodeCount":0}})"));
  EXPECT_EQ(listing["active"], active);
  // The same files are unreadable, for the same reasons, as the load finds.
  ordered_json loaded = load();
  // When the quick head reading fails, list_one falls back to check_json_object, so its reasons
  // match the load's. Here there are four: cut, bom, stray and list.
  EXPECT_EQ(listing["unreadable"], loaded["unreadable"]);
  EXPECT_EQ(listing["unreadable"].size(), 4u);
  EXPECT_EQ(listing["folder"], loaded["folder"]);

  // "gone" was never written; read_whole reports NOT_THERE for it, and read_projects files it
  // under gone rather than unreadable.
  std::vector<std::string> asked{project_file_name("p2"), project_file_name("cut"), project_file_name("gone"),
                                 project_file_name("p1")};
  auto read = read_projects({asked});
  ASSERT_TRUE(read.ok()) << read.error();
  ordered_json records = ordered_json::parse(read->text);
  ASSERT_EQ(records["projects"].size(), 2u);
  EXPECT_EQ(records["projects"][0]["file"], project_file_name("p2")) << "in the order asked";
  EXPECT_EQ(records["projects"][0]["record"], record("p2", 0));
  EXPECT_EQ(records["projects"][1]["record"], full);
  ASSERT_EQ(records["unreadable"].size(), 1u);
  EXPECT_EQ(records["unreadable"][0]["file"], project_file_name("cut"));
  EXPECT_NE(records["unreadable"][0]["reason"].get<std::string>().find("parse error"), std::string::npos);
  EXPECT_EQ(records["gone"], ordered_json::array({project_file_name("gone")}));

  // Every name is checked before anything is read, so one bad name fails the whole request.
  // active.json is refused here, although set_project_file_aside accepts it.
  for (const std::string& file :
       std::vector<std::string>{"../outside.json", "notes.json", std::string(ACTIVE_PROJECT_FILE), ""}) {
    auto refused = read_projects({{project_file_name("p1"), file}});
    ASSERT_FALSE(refused.ok()) << file;
    EXPECT_EQ(refused.error(), "Not a project file: " + file);
  }
  // Seven files: p1, p2, active.json and the four bad ones.
  EXPECT_EQ(names_in(folder).size(), 7u) << "neither moves anything";
}

TEST_F(ProjectsTest, SetAsideRenamesOnlyProjectFilesOfTheFolder) {
  ASSERT_TRUE(write_project({"p1", record("p1", 1).dump()}).ok());
  std::string name = project_file_name("p1");
  auto aside = set_project_file_aside({name});
  ASSERT_TRUE(aside.ok()) << aside.error();
  EXPECT_TRUE(std::regex_match(aside->path, std::regex(".*/projects/" + name + "\\.unreadable-\\d+"))) << aside->path;
  EXPECT_EQ(read_file(aside->path), record("p1", 1).dump());
  EXPECT_FALSE(fs::exists(folder / name));
  // The new ".unreadable-<ms>" name no longer matches the pattern, so the load ignores the file.
  EXPECT_TRUE(load()["projects"].empty());

  struct Case {
    std::string file;
    std::string error;
  } refused[] = {
      {name, "Project file not found: " + (folder / name).string()},
      {"../outside.json", "Not a project file: ../outside.json"},
      {"notes.json", "Not a project file: notes.json"},
      {name + "/..", "Not a project file: " + name + "/.."},
      {"", "Not a project file: "},
  };
  for (const auto& c : refused) {
    auto result = set_project_file_aside({c.file});
    ASSERT_FALSE(result.ok()) << c.file;
    EXPECT_EQ(result.error(), c.error);
  }
}

TEST_F(ProjectsTest, AFailedWriteKeepsWhatWasStoredAndSaysWhy) {
  ASSERT_TRUE(write_project({"p1", record("p1", 4).dump()}).ok());
  std::string stored = read_file(folder / project_file_name("p1"));

  // A folder where the file should go: the rename onto it fails.
  ASSERT_TRUE(write_project({"p2", record("p2", 1).dump()}).ok());
  fs::remove(folder / project_file_name("p2"));
  // rename cannot replace a directory with a file; the resulting system text is appended to
  // "Failed to save <path>: ".
  fs::create_directory(folder / project_file_name("p2"));
  auto failed = write_project({"p2", record("p2", 2).dump()});
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "Failed to save " + (folder / project_file_name("p2")).string() + ": Is a directory");

  EXPECT_FALSE(write_project({"", record("x", 1).dump()}).ok());
  // Each text is refused by check_json_object before the folder or an aside file is touched; a
  // lone surrogate escape fails in nlohmann's parser.
  for (const auto& [text, reason] : std::vector<std::pair<std::string, std::string>>{
           {"[1, 2]", "not a JSON object"},
           {R"({"state": {"id": "p1", "nodes": [)", "parse error"},
           {"{\"a\":" + std::string(200, '['), "nested deeper than 128 levels"},
           // Texts the page could not read back.
           {"\xEF\xBB\xBF" + record("p1", 1).dump(), "byte-order mark"},
           {"{\"state\": {\"id\": \"p1\", \"name\": \"\xFF\xFE\"}}", "ill-formed UTF-8 byte"},
           {R"({"state": {"id": "p1", "name": "Here is a smile \ud83d"}})", "surrogate"},
       }) {
    auto refused = write_project({"p1", text});
    ASSERT_FALSE(refused.ok()) << text;
    EXPECT_EQ(refused.error().rfind("The record to store is not a JSON object: ", 0), 0u) << refused.error();
    EXPECT_NE(refused.error().find(reason), std::string::npos) << refused.error();
    EXPECT_EQ(shell::lossy_utf8(refused.error()), refused.error()) << "the error is UTF-8";
  }
  // Even an empty object after a BOM is refused, and no file is created, because the check comes
  // before any writing.
  EXPECT_FALSE(write_project({"bom", "\xEF\xBB\xBF{}"}).ok());
  EXPECT_FALSE(fs::exists(folder / project_file_name("bom"))) << "a refused text is not written";

  EXPECT_EQ(read_file(folder / project_file_name("p1")), stored);
  // The failed commit for p2 left no ".part-" file behind.
  for (const auto& name : names_in(folder)) EXPECT_EQ(name.find(".part-"), std::string::npos) << name;
}

TEST_F(ProjectsTest, AFolderThatCannotBeListedFailsTheLoad) {
  fs::create_directories(folder.parent_path());
  // fs::exists finds the plain file, but listing it as a directory fails; create_folder then fails
  // the same way for write_project.
  write_file(folder, "a file where the folder should be");
  auto loaded = load_projects();
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error(), "Failed to read the projects folder " + folder.string() + ": Not a directory");
  auto written = write_project({"p1", record("p1", 1).dump()});
  ASSERT_FALSE(written.ok());
  EXPECT_NE(written.error().find("Failed to create the projects folder " + folder.string()), std::string::npos)
      << written.error();
}

}  // namespace
}  // namespace vellarion_lib::commands
