/*
 * Builds one self-contained HTML page from an AuditionPage and writes it to a file.
 * AuditionPageHtml renders the sections in order, and each join registers its heard and ideal
 * sounds with a single shared Clips object, which hands back element ids. Buttons and canvases
 * refer to clips only by those ids, through data attributes read by the inlined script. The audio
 * elements are emitted only after every section is rendered, so the clip list is complete when
 * Clips::Html runs. Page text is escaped before it enters the markup.
 */
#include "tools/page/PageHtml.h"

#include <cstdio>
#include <fstream>
#include <vector>

#include "tools/page/Base64.h"
#include "tools/page/PageAssets.h"
#include "tools/page/WavBytes.h"
#include "tools/sound/Failure.h"

namespace play {
namespace {

// Turns the characters that could end an element or a double-quoted attribute into entities, so
// `a<b & "c"` becomes `a&lt;b &amp; &quot;c&quot;`; single quotes pass unchanged, and every
// attribute here is double-quoted.
std::string Escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// Always six decimals, so 0.02 becomes "0.020000"; the script reads these from data attributes.
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

// The clips of a page, each embedded once however many joins play it: a
// heard stream that is the ideal one sample for sample costs nothing more.
class Clips {
public:
    // Linear search comparing channels, rate and every sample, so identical streams share one
    // embedded WAV and one id. Ids follow first registration: the first distinct sound is clip-0.
    // Only a pointer is kept, so each registered Pcm16 must outlive this object until Html has
    // run.
    std::string IdOf(const Pcm16& sound) {
        for (size_t i = 0; i < sounds_.size(); ++i) {
            const Pcm16& known = *sounds_[i];
            if (known.channels == sound.channels && known.rate == sound.rate && known.samples == sound.samples) {
                return Id(i);
            }
        }
        sounds_.push_back(&sound);
        return Id(sounds_.size() - 1);
    }

    // One audio element per distinct sound, carrying its length in seconds and the WAV as a base64
    // data URL, which the page's policy admits as media.
    std::string Html() const {
        std::string html = "<div id=\"clips\" hidden>\n";
        for (size_t i = 0; i < sounds_.size(); ++i) {
            const Pcm16& sound = *sounds_[i];
            html += "<audio id=\"" + Id(i) + "\" preload=\"auto\" data-seconds=\"" +
                    Number(sound.Seconds(sound.Frames())) + "\" src=\"data:audio/wav;base64," +
                    Base64(WavBytes(sound)) + "\"></audio>\n";
        }
        return html + "</div>\n";
    }

private:
    static std::string Id(size_t i) { return "clip-" + std::to_string(i); }
    std::vector<const Pcm16*> sounds_;
};

std::string Lines(const std::vector<std::string>& lines) {
    std::string html;
    for (const std::string& line : lines) html += "<p>" + Escaped(line) + "</p>\n";
    return html;
}

// Both canvases of a join share clip ids, join times and channel; only the window (0.020 or 2.0 s)
// and the caption differ. The caption goes in unescaped, so callers pass fixed text.
std::string Plot(const char* caption, double window, const std::string& heard, const std::string& ideal,
                 const PageJoin& join) {
    return "<figure><canvas class=\"wave\" width=\"480\" height=\"150\" data-window=\"" + Number(window) +
           "\" data-heard=\"" + heard + "\" data-heard-join=\"" + Number(join.heard.joinSeconds) +
           "\" data-ideal=\"" + ideal + "\" data-ideal-join=\"" + Number(join.ideal.joinSeconds) +
           "\" data-channel=\"" + std::to_string(join.channel) + "\"></canvas><figcaption>" + caption +
           "</figcaption></figure>\n";
}

// Heard is registered before ideal, which fixes the id order. Any verdict other than "clean" or
// "clicks" gets the class "may". The legend shows the channel counted from 1 and notes shared
// samples when both ids match, that is, when IdOf found the streams equal.
std::string JoinHtml(const PageJoin& join, Clips& clips) {
    const std::string heard = clips.IdOf(join.heard.sound), ideal = clips.IdOf(join.ideal.sound);
    std::string html = "<div class=\"join\">\n<h3>" + Escaped(join.title) + "</h3>\n<p class=\"verdict " +
                       (join.verdict == "clean" ? "clean" : join.verdict == "clicks" ? "clicks" : "may") +
                       "\">" + Escaped(join.words) + "</p>\n<div class=\"buttons\">";
    html += "<button data-play=\"" + heard + "\">&#9654; " + Escaped(join.heard.name) + "</button>";
    html += "<button data-play=\"" + ideal + "\">&#9654; " + Escaped(join.ideal.name) + "</button>";
    html += "<button data-loop=\"" + heard + "\">&#8635; the join over and over</button></div>\n";
    html += "<div class=\"plots\">" + Plot("20 ms around the join", 0.020, heard, ideal, join) +
            Plot("2 s around the join", 2.0, heard, ideal, join) + "</div>\n";
    html += "<p class=\"legend\"><span class=\"key heard\"></span>" + Escaped(join.heard.name) +
            " <span class=\"key ideal\"></span>" + Escaped(join.ideal.name) + "; channel " +
            std::to_string(join.channel + 1) + "; the dashed line is the join" +
            (heard == ideal ? " (the two are the same samples)" : "") + "</p>\n</div>\n";
    return html;
}

// `index` gives the anchor part-N that Contents links to and the id tags-N that the copy button
// targets; an empty tagLines leaves the copy block out.
std::string SectionHtml(const PageSection& section, size_t index, Clips& clips) {
    std::string html = "<section id=\"part-" + std::to_string(index) + "\">\n<h2>" + Escaped(section.heading) +
                       "</h2>\n" + Lines(section.lines);
    if (!section.tagLines.empty()) {
        const std::string id = "tags-" + std::to_string(index);
        html += "<div class=\"tags\"><pre id=\"" + id + "\">" + Escaped(section.tagLines) +
                "</pre><button data-copy=\"" + id + "\">Copy the tags</button><span class=\"copied\"></span></div>\n";
    }
    html += section.sideBySide ? "<div class=\"side\">\n" : "<div>\n";
    for (const PageJoin& join : section.joins) html += JoinHtml(join, clips);
    return html + "</div>\n</section>\n";
}

// A list of the sections at the top, each with its joins' verdicts, where
// there are several: the loops found, one after another.
std::string Contents(const std::vector<PageSection>& sections) {
    // Zero or one section gets no list.
    if (sections.size() < 2) return "";
    std::string html = "<nav><ol>\n";
    for (size_t i = 0; i < sections.size(); ++i) {
        html += "<li><a href=\"#part-" + std::to_string(i) + "\">" + Escaped(sections[i].heading) + "</a>";
        for (size_t j = 0; j < sections[i].joins.size(); ++j) {
            // Verdicts follow the heading, as in ": clean, clicks".
            html += (j == 0 ? ": " : ", ") + Escaped(sections[i].joins[j].verdict);
        }
        html += "</li>\n";
    }
    return html + "</ol></nav>\n";
}

}  // namespace

// The body is built first, so every clip is registered before clips.Html() runs; the script comes
// last, after the elements it reads.
std::string AuditionPageHtml(const AuditionPage& page) {
    Clips clips;
    std::string body;
    for (size_t i = 0; i < page.sections.size(); ++i) body += SectionHtml(page.sections[i], i, clips);
    // The policy keeps the page to itself: its sound is in it, and it may
    // fetch nothing, not even an icon.
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
           "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; media-src data:; "
           "img-src data:; style-src 'unsafe-inline'; script-src 'unsafe-inline'\">\n"
           "<link rel=\"icon\" href=\"data:,\">\n<title>" +
           Escaped(page.title) + "</title>\n<style>" + PageStyle() + "</style>\n</head><body>\n<h1>" +
           Escaped(page.title) + "</h1>\n" + Lines(page.lines) + Contents(page.sections) + body + clips.Html() + "<script>" +
           PageScript() + "</script>\n</body></html>\n";
}

// Binary mode writes newlines unchanged; trunc replaces any existing file.
void WriteAuditionPage(const std::string& path, const AuditionPage& page) {
    const std::string html = AuditionPageHtml(page);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) throw Failure("cannot write the page " + path);
    file.write(html.data(), static_cast<std::streamsize>(html.size()));
    file.close();
    // Checking after close also catches a failed write or flush.
    if (!file) throw Failure("cannot write the page " + path + " in full");
}

}  // namespace play
