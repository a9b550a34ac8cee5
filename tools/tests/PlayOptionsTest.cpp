/*
 * Drives ParsePlayOptions with argument lists that carry no program name, checking the fields each
 * accepted combination sets and the exact message of the ToolError each refused one throws. The
 * acceptance tables compare every listed field, so each case also pins the defaults: empty
 * strings, false flags and a searchMs of 10. Refusals are compared as exact text, so rewording a
 * message in the parser means changing these tables too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/cli/PlayOptions.h"
#include "tools/cli/ToolError.h"

namespace play {
namespace {

PlayOptions Parse(const std::vector<const char*>& arguments) {
    // The vector's data stands in for argv and its size for argc; element 0 is already parsed as
    // an argument, as the cases show.
    return ParsePlayOptions(static_cast<int>(arguments.size()), arguments.data());
}

// The message of the refusal of `arguments`, or "" when they are taken.
std::string Refusal(const std::vector<const char*>& arguments) {
    try {
        // Only ToolError counts as a refusal: any other exception escapes and fails the test.
        Parse(arguments);
    } catch (const ToolError& error) {
        return error.what();
    }
    // An empty result therefore means the arguments were accepted.
    return "";
}

std::string Joined(const std::vector<const char*>& arguments) {
    std::string line;
    // Each argument gets a leading space, so the line starts with one; it only labels failures.
    for (const char* argument : arguments) line += std::string(" ") + argument;
    return line;
}

TEST(ParsePlayOptions, TakesFlagsAndOptionsInAnyOrder) {
    // The cases show --tags and --ogg taking the one positional file wherever it stands, while
    // --out, --write-tags and --search-ms take the argument right after them.
    const struct {
        std::vector<const char*> arguments;
        std::string tags, ogg, out, writeTags;
        bool json, suggest;
        double searchMs;
    } cases[] = {
        {{"--tags", "a.ogg", "--json"}, "a.ogg", "", "", "", true, false, 10},
        {{"--tags", "--json", "a.ogg"}, "a.ogg", "", "", "", true, false, 10},
        {{"--json", "a.ogg", "--tags"}, "a.ogg", "", "", "", true, false, 10},
        {{"a.ogg", "--suggest", "--tags", "--search-ms", "5"}, "a.ogg", "", "", "", false, true, 5},
        {{"--tags", "--suggest", "--search-ms", "5", "a.ogg"}, "a.ogg", "", "", "", false, true, 5},
        {{"--ogg", "--out", "h.wav", "a.ogg"}, "", "a.ogg", "h.wav", "", false, false, 10},
        {{"a.ogg", "--out", "h.wav", "--ogg", "--json"}, "", "a.ogg", "h.wav", "", true, false, 10},
        {{"--out", "h.wav", "--ogg", "a.ogg", "--suggest"}, "", "a.ogg", "h.wav", "", false, true, 10},
        {{"--write-tags", "b.ogg", "--ogg", "--suggest", "a.ogg", "--out", "h.wav"}, "", "a.ogg",
         "h.wav", "b.ogg", false, true, 10},
        // A file whose name begins with one '-' is still the value of --tags.
        {{"--tags", "-a.ogg"}, "-a.ogg", "", "", "", false, false, 10},
    };
    // SCOPED_TRACE adds the argument line to every failure inside this iteration.
    for (const auto& c : cases) {
        SCOPED_TRACE(Joined(c.arguments));
        const PlayOptions options = Parse(c.arguments);
        EXPECT_EQ(options.tags, c.tags);
        EXPECT_EQ(options.ogg, c.ogg);
        EXPECT_EQ(options.out, c.out);
        EXPECT_EQ(options.writeTags, c.writeTags);
        EXPECT_EQ(options.json, c.json);
        EXPECT_EQ(options.suggest, c.suggest);
        // An exact double comparison holds here because "5" and the default 10 are represented
        // exactly.
        EXPECT_EQ(options.searchMs, c.searchMs);
    }
}

// Cases cover, in turn: a missing value, a second positional, an unknown option, a value taken
// literally, then conflicts between modes, such as --tags with --ogg, --write-tags without
// --suggest, and --find-loop with playing options.
TEST(ParsePlayOptions, RefusesWhatCannotBeMeant) {
    const struct {
        std::vector<const char*> arguments;
        const char* message;
    } cases[] = {
        {{"--tags"}, "--tags needs a value"},
        {{"--tags", "--json"}, "--tags needs a value"},
        {{"--ogg", "--out", "h.wav"}, "--ogg needs a value"},
        {{"--tags", "a.ogg", "b.ogg"}, "unexpected argument \"b.ogg\""},
        {{"--tags", "--json", "a.ogg", "b.ogg"}, "unexpected argument \"b.ogg\""},
        {{"a.ogg", "--out", "h.wav"}, "unexpected argument \"a.ogg\""},
        {{"--tags", "a.ogg", "--bogus"}, "unknown option \"--bogus\""},
        {{"--tags", "--bogus", "a.ogg"}, "unknown option \"--bogus\""},
        // An option that takes a value takes the next argument, whatever it is.
        {{"--tags", "a.ogg", "--search-ms", "--json"}, "--search-ms needs a number, not \"--json\""},
        {{"--tags", "a.ogg", "--out"}, "--out needs a value"},
        {{"--tags", "--ogg", "a.ogg"}, "--tags explains one file: give it alone"},
        {{"--tags", "a.ogg", "--out", "h.wav"}, "--tags renders nothing: --out and --picture need --ogg"},
        {{"--ogg", "a.ogg"}, "--out names the WAV file to write"},
        {{"--ogg", "a.ogg", "--out", "h.wav", "--write-tags"}, "--write-tags needs a value"},
        {{"--ogg", "a.ogg", "--out", "h.wav", "--write-tags", "b.ogg"},
         "--write-tags writes the loop that --suggest finds: give --suggest too"},
        {{"--tags", "a.ogg", "--suggest", "--write-tags", "b.ogg"},
         "--write-tags writes into a copy of the file it plays: give the Ogg file with --ogg, and "
         "--out for what is heard"},
        {{"--intro", "i.wav", "--loop", "l.wav", "--out", "h.wav", "--suggest", "--write-tags", "b.ogg"},
         "--write-tags writes into a copy of the file it plays: give the Ogg file with --ogg, and "
         "--out for what is heard"},
        {{"--ogg", "a.ogg", "--suggest", "--write-tags", "b.ogg"},
         "--write-tags plays the copy it writes: --out names the WAV file of what is heard"},
        {{"--find-loop"}, "--find-loop needs a value"},
        {{"--find-loop", "a.ogg", "--ogg", "b.ogg", "--out", "h.wav"},
         "--find-loop searches untagged music: give no --ogg, --tags, --intro or --loop with it"},
        {{"--find-loop", "a.ogg", "--intro", "i.wav", "--loop", "l.wav"},
         "--find-loop searches untagged music: give no --ogg, --tags, --intro or --loop with it"},
        {{"--find-loop", "a.ogg", "--suggest"},
         "--find-loop finds the loop itself; --suggest searches around a tagged loop: give one of "
         "them"},
        {{"--find-loop", "a.ogg", "--out", "h.wav"},
         "--find-loop plays only the copy that --write-tags writes: --out and --picture need "
         "--write-tags"},
        {{"--find-loop", "a.ogg", "--write-tags", "b.ogg"},
         "--write-tags plays the copy it writes: --out names the WAV file of what is heard"},
        {{"--find-loop", "a.ogg", "b.ogg", "--write-tags", "copies", "--out", "h.wav"},
         "--find-loop of several tracks or a folder plays none of them: --out and --picture go "
         "with one file (--write-tags DIR writes the tagged copies)"},
        {{"--find-loop", TORNELLO_SOURCE_DIR "/tools", "--picture", "p.png"},
         "--find-loop of several tracks or a folder plays none of them: --out and --picture go "
         "with one file (--write-tags DIR writes the tagged copies)"},
    };
    // Each refusal is checked on its own, with the argument line in the failure message.
    for (const auto& c : cases) {
        EXPECT_EQ(Refusal(c.arguments), c.message) << Joined(c.arguments);
    }
}

// Every positional argument goes into findLoop; findLoopBatch is set when there are several files
// or the one argument is a folder, and only the single-file form may take --out.
TEST(ParsePlayOptions, TakesTheFilesToSearchForTheirLoopsInAnyOrder) {
    // TORNELLO_SOURCE_DIR names the source tree, so this is an existing directory and a lone
    // folder argument still makes a batch.
    const std::string folder = TORNELLO_SOURCE_DIR "/tools";
    const struct {
        std::vector<const char*> arguments;
        std::vector<std::string> findLoop;
        bool batch;
        std::string out, writeTags;
        bool json;
    } cases[] = {
        {{"--find-loop", "a.ogg"}, {"a.ogg"}, false, "", "", false},
        {{"--find-loop", "--json", "a.mp3"}, {"a.mp3"}, false, "", "", true},
        {{"a.wav", "--json", "--find-loop"}, {"a.wav"}, false, "", "", true},
        {{"--write-tags", "b.ogg", "--find-loop", "--out", "h.wav", "a.ogg"}, {"a.ogg"}, false, "h.wav",
         "b.ogg", false},
        // Several tracks, or a folder of them: no --out, --write-tags names a folder.
        {{"--find-loop", "a.ogg", "b.wav", "--json", "c.mp3"}, {"a.ogg", "b.wav", "c.mp3"}, true, "", "", true},
        {{"a.ogg", "--write-tags", "copies", "--find-loop", "b.ogg"}, {"a.ogg", "b.ogg"}, true, "", "copies",
         false},
        {{"--find-loop", folder.c_str(), "--write-tags", "copies"}, {folder}, true, "", "copies", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Joined(c.arguments));
        const PlayOptions options = Parse(c.arguments);
        EXPECT_EQ(options.findLoop, c.findLoop);
        EXPECT_EQ(options.findLoopBatch, c.batch);
        EXPECT_EQ(options.out, c.out);
        EXPECT_EQ(options.writeTags, c.writeTags);
        EXPECT_EQ(options.json, c.json);
        // The --find-loop mode leaves tags and ogg empty in every accepted case.
        EXPECT_TRUE(options.tags.empty() && options.ogg.empty());
    }
}

// --help is accepted even when --tags has no value; -h is its short form.
TEST(ParsePlayOptions, HelpNeedsNothingElse) {
    EXPECT_TRUE(Parse({"--tags", "--help"}).help);
    EXPECT_TRUE(Parse({"-h"}).help);
}

// --version is its own flag: --help alone leaves version false.
TEST(ParsePlayOptions, VersionNeedsNothingElse) {
    EXPECT_TRUE(Parse({"--version"}).version);
    EXPECT_TRUE(Parse({"--tags", "--version"}).version);
    EXPECT_FALSE(Parse({"--help"}).version);
}

}  // namespace
}  // namespace play
