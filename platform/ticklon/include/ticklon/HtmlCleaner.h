// Cleaning of HTML that comes from outside (a peer's message, an offline message, a stored history line)
// before it joins a page.  Only the markup that the system's own editor and page renderer write survives:
//  - font (face, size, color), p, br, b, i, u, span and div (class);
//  - img (alt, border) with a src on this machine: a relative path, a drive path or a file:/// address;
//  - a (class) with an href of the "app:" or "mailto:" scheme, or also "http:" and "https:" for
//    PeerLinks::AlsoWeb (mail bodies link to the web); an anchor with another href keeps its text.  An
//    anchor keeps its id only when that is "FILECOPYSTYLE" (a file offer) or "scracept" or "scrclose" (the
//    answers of a screen invitation): no other element keeps an id, so nothing in the markup can stand in
//    for a control the page finds by id;
//  - the file-copy object (classid ticklon::kFileCopyClassId; width, height) and its param elements
//    (name, value).
// Any other element goes and its content stays in its place (a form, a table, an unknown tag), except the
// elements whose content is no text to read (script, style, iframe, frame, frameset, noframes, embed, applet,
// head, title, meta, link, base, noscript, template, select, textarea, button, input, svg, math, xml, an
// object of another class), which go whole: no form control survives.  Attributes not listed go, among them
// every event attribute (on...) and style; an href or src of any other kind (javascript:, data:, http:,
// "\\server\x") goes.  Comments go.
//
// Kept elements nest at most 64 deep; a deeper one, and one that the HTML reader would end where it stands
// (a p inside a p, b, i or u; a div inside a p; an a inside an a), gives up its place to its content (a
// control goes whole).  So the result reads back as it is written: cleaning it again changes nothing, and a
// page may wrap it in its own markup without reaching the reader's depth limit.
//
// CleanWebNoticeHtml is the narrower pass for a notice from another user shown outside a conversation (a
// marquee's popup): only font (face, size, color), p, br, b, i, u, and a (href) and img (src, alt, border)
// with an "http://" or "https://" address are kept; every other element goes or gives up its text as above
// (span, div and the file-copy object included), and so do links and pictures of any other kind.
//
// Texts in and out are GBK.  Any bytes are accepted (parsed with recovery); the result is markup as
// ticklon::HtmlDocument writes it: attribute values in double quotes, in the order written.  Safe to call
// from any thread.
#pragma once

#include <string>
#include <string_view>

namespace ticklon {

// The link schemes a cleaned anchor may keep besides "app:" and "mailto:".
enum class PeerLinks { AppAndMailto, AlsoWeb };

std::string CleanPeerHtml(std::string_view html, PeerLinks links = PeerLinks::AppAndMailto);
std::string CleanWebNoticeHtml(std::string_view html);

}  // namespace ticklon
