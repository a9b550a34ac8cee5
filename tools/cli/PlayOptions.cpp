/*
 * Reads tornello-play's command line into PlayOptions in two stages. A loop over the arguments
 * fills the fields and gathers the bare arguments. Checks after it hand those bare arguments to
 * --tags, --ogg or --find-loop and reject modes and options that do not go together. Each error is
 * a ToolError naming the argument at fault. Whether a single --find-loop path is a folder is
 * looked up here, because batch mode changes which options are allowed.
 */
#include "tools/cli/PlayOptions.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <iterator>
#include <string_view>
#include <vector>

#include <TornelloVersion.h>

#include "tools/sound/SoundLimits.h"
#include "tools/cli/ToolError.h"

namespace play {
namespace {

// The widest search for a loop length: a second on each side.
constexpr double kMaxSearchMs = 1000;

// The whole text must be a number. With "12ms", from_chars stops at the 'm' and the end check
// throws. An empty text, a leading '+' or space, or an int32_t that overflows sets the error
// instead. Either way the option's name goes into the message.
template <typename Number>
Number ParseNumber(std::string_view option, std::string_view text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        throw ToolError(std::string(option) + " needs a number, not \"" + std::string(text) + "\"");
    }
    return value;
}

// An argument that stands for an option rather than a file: "-h", or one
// that begins with "--". A file whose name begins so is named "./--name".
bool LooksLikeOption(std::string_view argument) {
    // A lone "-" and single-dash words such as "-x" are not options here, so they can be taken as
    // the file after --tags or --ogg.
    return argument == "-h" || argument.starts_with("--");
}

// Gives a mode option that was given without its file the first bare
// argument; "--tags needs a value" when there is none.
void TakeBareFile(std::vector<std::string_view>& bare, bool given, std::string& file,
                  std::string_view option) {
    // Acts only when the option was given and no file followed it. It takes the earliest bare
    // argument. --tags and --ogg have already been kept from coming together, so at most one of
    // the two calls takes a file.
    if (!given || !file.empty()) return;
    if (bare.empty()) throw ToolError(std::string(option) + " needs a value");
    file = bare.front();
    bare.erase(bare.begin());
}

// --write-tags writes the loop that --suggest or --find-loop finds into a
// copy of the file and plays the copy as --ogg plays a file.
void CheckTagWriting(const PlayOptions& options, bool pair) {
    // Reached only for a single track, where CheckLoopFinding has already run, so only --out is
    // left to require.
    if (options.FindsLoop()) {
        if (options.out.empty()) {
            throw ToolError("--write-tags plays the copy it writes: --out names the WAV file of "
                            "what is heard");
        }
        return;
    }
    // Checked in this order so that the error names the first thing missing. With neither --ogg
    // nor a pair, the "nothing to play" check in ParsePlayOptions reports the input later.
    if (pair || options.TagsOnly()) {
        throw ToolError("--write-tags writes into a copy of the file it plays: give the Ogg file "
                        "with --ogg, and --out for what is heard");
    }
    if (!options.suggest) {
        throw ToolError("--write-tags writes the loop that --suggest finds: give --suggest too");
    }
    if (options.FromOgg() && options.out.empty()) {
        throw ToolError("--write-tags plays the copy it writes: --out names the WAV file of what "
                        "is heard");
    }
}

// --find-loop searches untagged music, and renders only the copy that
// --write-tags writes of one file; of several, it renders nothing.
void CheckLoopFinding(const PlayOptions& options, bool pair) {
    // --ogg and --tags with --find-loop are already refused while parsing, so this condition
    // mostly catches --intro or --loop.
    if (pair || options.FromOgg() || options.TagsOnly()) {
        throw ToolError("--find-loop searches untagged music: give no --ogg, --tags, --intro or "
                        "--loop with it");
    }
    if (options.suggest) {
        throw ToolError("--find-loop finds the loop itself; --suggest searches around a tagged "
                        "loop: give one of them");
    }
    // In a batch, --page is refused before --out and --picture are checked.
    if (options.findLoopBatch && !options.page.empty()) {
        throw ToolError("--page shows the loops of one track: give --find-loop one file");
    }
    if (options.findLoopBatch && (!options.out.empty() || !options.picture.empty())) {
        throw ToolError("--find-loop of several tracks or a folder plays none of them: --out and "
                        "--picture go with one file (--write-tags DIR writes the tagged copies)");
    }
    // For one file, --out and --picture are refused unless --write-tags is given.
    if (!options.WritesTags() && (!options.out.empty() || !options.picture.empty())) {
        throw ToolError("--find-loop plays only the copy that --write-tags writes: --out and "
                        "--picture need --write-tags");
    }
}

}  // namespace

// The version macro is joined to the two literals at compile time, so the result is one static
// string.
const char* PlayVersionLine() { return "tornello-play " TORNELLO_VERSION_TEXT "\n"; }

const char* PlayUsage() {
    return "usage: tornello-play --intro INTRO --loop LOOP --out HEARD.wav [options]\n"
           "       tornello-play --ogg TAGGED.ogg --out HEARD.wav [options]\n"
           "       tornello-play --tags TAGGED.ogg [--suggest [--page H]] [--json]\n"
           "       tornello-play --ogg IN.ogg --suggest --write-tags C.ogg --out HEARD.wav\n"
           "       tornello-play --find-loop MUSIC [--page H] [--json]\n"
           "       tornello-play --find-loop IN.ogg --write-tags C.ogg --out HEARD.wav\n"
           "       tornello-play --find-loop MUSIC... | FOLDER [--write-tags DIR] [--json]\n"
           "       tornello-play --version\n"
           "\n"
           "Plays an intro and a loop (WAV, Ogg Vorbis or MP3), or one Ogg Vorbis file\n"
           "with LOOPSTART= and LOOPLENGTH= tags, through the module in the simulated\n"
           "host, writes what a listener hears to HEARD.wav and checks that it is the\n"
           "intro once and then the loop without a gap. Then it scores each join the\n"
           "listener hears: clean, may click, or clicks.\n"
           "--tags only explains how the module reads a file's loop tags.\n"
           "--find-loop searches untagged music (WAV, Ogg Vorbis or MP3) for its loop\n"
           "and prints the best loops with their tags; with --write-tags it writes the\n"
           "best into a copy (Ogg Vorbis) and plays that. Given several files or a\n"
           "folder, it prints one line a track (best loop, verdict, time), and\n"
           "--write-tags DIR writes each tagged copy into the folder DIR.\n"
           "Options go in any order; the file of --ogg or --tags may also come later,\n"
           "on its own (--tags --json TAGGED.ogg).\n"
           "\n"
           "options:\n"
           "  --picture P    draws each join, heard against ideal, to the PNG file P\n"
           "  --page H       writes H, one HTML file that plays and draws each join\n"
           "                 (heard and ideal), the loops found or the lengths\n"
           "                 suggested, with their tags to copy; it opens offline\n"
           "  --suggest      searches around the loop's end for the loop length that\n"
           "                 joins best (tagged Ogg files); writes nothing to the file\n"
           "  --write-tags C writes the loop that --suggest or --find-loop finds as\n"
           "                 LOOPSTART= and LOOPLENGTH= into C, a copy of the file (its\n"
           "                 other comments and its audio kept), and plays C instead\n"
           "  --search-ms M  how far around the loop's end to search (default 10)\n"
           "  --json         prints the report as JSON\n"
           "  --loops N      plays of the merged sample, the first carrying the intro;\n"
           "                 0 (the default) plays until the render ends\n"
           "  --seconds S    length of the render (default: the intro and the loop\n"
           "                 twice, or until N plays have ended)\n"
           "  --channel C    host channel to play on (default 1)\n"
           "\n"
           "exit status: 0 seamless (or, with --tags, the tags give a loop); 2 what\n"
           "is heard is not what the file holds (the heard stream differs, the loop is\n"
           "cut short, or the file is damaged); 3 the tags give no loop (--find-loop: no\n"
           "loop found); 4 the module plays it exactly, but a join of the music itself\n"
           "clicks (--find-loop: the best loop found clicks); 1 any other failure.\n"
           "Of several tracks, the first of 1, 3, 4 that applies to any of them.\n";
}

// The arguments start after the program name. Every option is read before any rule that links
// options is checked, so the order on the command line does not matter.
PlayOptions ParsePlayOptions(int argc, const char* const* argv) {
    PlayOptions options;
    // --tags and --ogg name their file right after them, or leave it to the
    // one bare argument, which may stand anywhere.
    bool tagsGiven = false, oggGiven = false, findGiven = false;
    std::vector<std::string_view> bare;
    for (int i = 0; i < argc; ++i) {
        // A string_view of argv, so every stored path is copied from the caller's arguments, never
        // read through a view later.
        const std::string_view option = argv[i];
        if (option == "--help" || option == "-h") {
            options.help = true;
            continue;
        }
        if (option == "--version") {
            options.version = true;
            continue;
        }
        // The conditional picks which flag to set; both options take no value.
        if (option == "--json" || option == "--suggest") {
            (option == "--json" ? options.json : options.suggest) = true;
            continue;
        }
        if (option == "--tags" || option == "--ogg" || option == "--find-loop") {
            const bool tags = option == "--tags", ogg = option == "--ogg";
            (tags ? tagsGiven : ogg ? oggGiven : findGiven) = true;
            // A value is taken only if the next argument does not look like an option. "--tags
            // --json f.ogg" leaves tags empty, and f.ogg is later handed over from the bare
            // arguments.
            if (i + 1 < argc && !LooksLikeOption(argv[i + 1])) {
                if (tags || ogg) {
                    (tags ? options.tags : options.ogg) = argv[++i];
                } else {
                    // Only one track follows --find-loop here; any others come in as bare
                    // arguments and are appended later.
                    bare.push_back(argv[++i]);  // a track, kept in the order given
                }
            }
            continue;
        }
        constexpr std::string_view kTakesValue[] = {"--intro",   "--loop",      "--out",
                                                     "--loops",   "--channel",   "--seconds",
                                                     "--picture", "--search-ms", "--write-tags",
                                                     "--page"};
        // Options outside this list take no value. Anything else starting with '-' is refused,
        // except a lone "-", which is kept as a bare argument.
        if (std::find(std::begin(kTakesValue), std::end(kTakesValue), option) ==
            std::end(kTakesValue)) {
            if (option.starts_with("-") && option != "-") {
                throw ToolError("unknown option \"" + std::string(option) + "\"");
            }
            bare.push_back(option);
            continue;
        }
        // The next argument is taken even if it starts with "--", so "--out --json" names an
        // output file "--json".
        if (i + 1 >= argc) throw ToolError(std::string(option) + " needs a value");
        const std::string_view value = argv[++i];
        if (option == "--intro") {
            options.intro = value;
        } else if (option == "--loop") {
            options.loop = value;
        } else if (option == "--picture") {
            options.picture = value;
        } else if (option == "--page") {
            options.page = value;
        } else if (option == "--write-tags") {
            options.writeTags = value;
        } else if (option == "--search-ms") {
            options.searchMs = ParseNumber<double>(option, value);
            // Written as a negated range so that NaN, which from_chars accepts for doubles, fails
            // too, because every comparison with NaN is false.
            if (!(options.searchMs > 0 && options.searchMs <= kMaxSearchMs)) {
                throw ToolError("--search-ms must lie above 0 and at most 1000");
            }
        } else if (option == "--out") {
            options.out = value;
        } else if (option == "--loops") {
            options.loops = ParseNumber<int32_t>(option, value);
            // Zero is allowed and means play until the render ends.
            if (options.loops < 0) throw ToolError("--loops cannot be negative");
        } else if (option == "--channel") {
            options.channel = ParseNumber<int32_t>(option, value);
            if (options.channel < 0) throw ToolError("--channel cannot be negative");
        } else if (option == "--seconds") {
            const double seconds = ParseNumber<double>(option, value);
            // The same negated form refuses NaN. The upper bound is kMaxRenderSeconds from
            // SoundLimits.
            if (!(seconds > 0 && seconds <= kMaxRenderSeconds)) {
                throw ToolError("--seconds must lie above 0 and at most 3600");
            }
            options.seconds = seconds;
        }
    }
    // Unknown options have already thrown inside the loop, but no rule that links options applies
    // to --help or --version.
    if (options.help || options.version) return options;
    if (tagsGiven && oggGiven) throw ToolError("--tags explains one file: give it alone");
    if (findGiven && (tagsGiven || oggGiven)) {
        throw ToolError("--find-loop searches untagged music: give no --ogg, --tags, --intro or "
                        "--loop with it");
    }
    TakeBareFile(bare, tagsGiven, options.tags, "--tags");
    TakeBareFile(bare, oggGiven, options.ogg, "--ogg");
    // Bare arguments go into findLoop in command-line order. "a.ogg --find-loop b.ogg" searches a
    // then b, so no "unexpected argument" can follow --find-loop.
    if (findGiven) {
        // Every bare argument is a track or a folder to search.
        options.findLoop.insert(options.findLoop.end(), bare.begin(), bare.end());
        bare.clear();
        if (options.findLoop.empty()) throw ToolError("--find-loop needs a value");
        // A path whose status cannot be read counts as not a folder, so a single such path is
        // treated as one file.
        std::error_code ignored;
        // One file gives a single search: "--find-loop a.ogg". Two files, or one folder, give a
        // batch: "--find-loop a.ogg b.ogg" or "--find-loop music".
        options.findLoopBatch =
            options.findLoop.size() > 1 || std::filesystem::is_directory(options.findLoop.front(), ignored);
    }
    if (!bare.empty()) throw ToolError("unexpected argument \"" + std::string(bare.front()) + "\"");
    // Either half makes a pair; the check below requires both halves.
    const bool pair = !options.intro.empty() || !options.loop.empty();
    if (options.FindsLoop()) {
        CheckLoopFinding(options, pair);
        // In a batch, --write-tags names a folder of copies, so the single-file checks of
        // CheckTagWriting do not apply.
        if (options.WritesTags() && !options.findLoopBatch) CheckTagWriting(options, pair);
        return options;
    }
    // Runs before the --tags branch, so --tags with --write-tags gets the --write-tags message.
    if (options.WritesTags()) CheckTagWriting(options, pair);
    if (options.TagsOnly()) {
        if (pair || options.FromOgg()) throw ToolError("--tags explains one file: give it alone");
        if (!options.out.empty() || !options.picture.empty()) {
            throw ToolError("--tags renders nothing: --out and --picture need --ogg");
        }
        // --page with --tags needs --suggest; --json may go alone.
        if (!options.page.empty() && !options.suggest) {
            throw ToolError("--page with --tags shows the suggested loop length: give --suggest too");
        }
        return options;
    }
    // These checks run in order, so the first message that applies is the one shown.
    if (pair && options.suggest) {
        throw ToolError("--suggest works on a loop-tagged Ogg file: give --ogg or --tags");
    }
    if (pair && options.FromOgg()) throw ToolError("give either --intro and --loop, or --ogg");
    if (pair && (options.intro.empty() || options.loop.empty())) {
        throw ToolError("--intro and --loop go together");
    }
    if (!pair && !options.FromOgg()) throw ToolError("nothing to play: give --intro and --loop, or --ogg");
    if (options.out.empty()) throw ToolError("--out names the WAV file to write");
    return options;
}

}  // namespace play
