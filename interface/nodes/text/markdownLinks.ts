/** What a click on a link in rendered Markdown does. */
export type MarkdownLinkAction =
  { type: "open"; url: string } | { type: "scroll"; id: string } | { type: "none" };

// What the desktop's default application is allowed to open for the page.
const OPENABLE = /^(https?|mailto):/i;

/**
 * Rendered Markdown is untrusted model output, so its links never navigate
 * the app's window: web and mail links open in the default application, a
 * link to a footnote scrolls to it, and anything else (a relative address,
 * irc, xmpp, one the renderer emptied) does nothing.
 */
export function markdownLinkAction(href: string | undefined): MarkdownLinkAction {
  if (!href) return { type: "none" };
  if (OPENABLE.test(href)) return { type: "open", url: href };
  if (href.startsWith("#") && href.length > 1) {
    try {
      return { type: "scroll", id: decodeURIComponent(href.slice(1)) };
    } catch {
      return { type: "none" };
    }
  }
  return { type: "none" };
}
