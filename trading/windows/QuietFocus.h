// Focus moves the user did not ask for. On the platform, as on Windows, SetFocus activates the target's
// top-level window: a form that moves the focus into its boxes when an answer, a timer or a posted message
// arrives would pull the keys the user is typing in another top-level window (a chat conversation, say) into
// itself. Every such move goes through here and happens only while the form's own top-level window is the
// active one; otherwise nothing moves. Focus moves that answer the user's own input in the window call SetFocus
// directly.
//
// Owner thread: the host's user-interface thread.
#pragma once

class CWnd;

namespace kestro {

// True while the top-level window holding `window` is the active window.
bool ItsWindowIsActive(const CWnd& window);

// Gives `target` the focus if its top-level window is the active one; returns whether it did.
bool FocusIfActive(CWnd& target);

}  // namespace kestro
