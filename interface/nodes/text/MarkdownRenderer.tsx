import type { ComponentProps, MouseEvent } from "react";
import Markdown, { type ExtraProps } from "react-markdown";
import remarkGfm from "remark-gfm";
import { openExternalUrl } from "../../app/openExternalUrl";
import { markdownLinkAction } from "./markdownLinks";

const plugins = [remarkGfm];

function followLink(event: MouseEvent<HTMLAnchorElement>, href: string | undefined): void {
  event.preventDefault();
  const action = markdownLinkAction(href);
  if (action.type === "open") {
    // A refused address is the opener's to report; the page shows nothing.
    openExternalUrl(action.url).catch(() => {});
  } else if (action.type === "scroll") {
    document.getElementById(action.id)?.scrollIntoView({ block: "nearest" });
  }
}

function MarkdownLink({ node: _node, href, ...props }: ComponentProps<"a"> & ExtraProps) {
  return (
    <a
      {...props}
      href={href}
      onClick={(event) => followLink(event, href)}
      // A middle click would ask the window for a new one.
      onAuxClick={(event) => event.preventDefault()}
    />
  );
}

const components = { a: MarkdownLink };

/**
 * CommonMark with the GitHub extensions, the renderer's defaults otherwise:
 * raw HTML stays literal text and unsafe link and image addresses are
 * emptied. Loaded only when a text is first shown as Markdown.
 */
export default function MarkdownRenderer({ content }: { content: string }) {
  return (
    <Markdown remarkPlugins={plugins} components={components}>
      {content}
    </Markdown>
  );
}
