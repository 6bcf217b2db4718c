import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { beforeEach, expect, test, vi } from "vitest";
import { fakeBridge } from "../../testing/fakeBridge";

vi.mock("../../app/invoke", async () => ({
  invoke: (await import("../../testing/fakeBridge")).fakeBridge.invoke,
}));

import { MarkdownView } from "./MarkdownView";

beforeEach(() => {
  fakeBridge.reset();
  fakeBridge.on("plugin:opener|open_url", () => null);
});

async function show(content: string) {
  const view = render(<MarkdownView content={content} className="extra" />);
  const block = view.container.firstElementChild as HTMLElement;
  // The renderer is loaded on first use.
  await waitFor(() => expect(block.querySelector("[data-markdown-fallback]")).toBeNull(), {
    timeout: 10000,
  });
  return block;
}

test("GitHub Markdown renders as the renderer's elements in the prose block", async () => {
  const block = await show(
    "# Title\n\n| a | b |\n| - | - |\n| 1 | 2 |\n\n~~gone~~ and www.example.com\n\n- [x] done\n\nNote[^1]\n\n[^1]: The note.",
  );
  expect(block.className).toBe("markdown-prose extra");
  expect(block.querySelector("h1")?.textContent).toBe("Title");
  expect(block.querySelectorAll("td")).toHaveLength(2);
  expect(block.querySelector("del")?.textContent).toBe("gone");
  expect(block.querySelector("a[href='http://www.example.com']")).not.toBeNull();
  expect(block.querySelector("input[type='checkbox']")).toHaveProperty("checked", true);
  expect(block.querySelector("section[data-footnotes]")).not.toBeNull();
});

test("raw HTML shows as text, and unsafe addresses are emptied", async () => {
  const block = await show(
    '<img src=x onerror="alert(1)"> <b>bold</b>\n\n[data](data:text/html,hi) [js](javascript:alert(1)) ![p](data:image/png;base64,AA) [ok](https://ok.example)',
  );
  expect(block.querySelector("img[src='x'], b, script")).toBeNull();
  expect(block.textContent).toContain('<img src=x onerror="alert(1)">');
  expect(block.textContent).toContain("<b>bold</b>");
  // An emptied address is left out of the element.
  const address = (element: Element | null, name: string) => element?.getAttribute(name) ?? "";
  expect(address(screen.getByText("data"), "href")).toBe("");
  expect(address(screen.getByText("js"), "href")).toBe("");
  expect(address(block.querySelector("img[alt='p']"), "src")).toBe("");
  expect(screen.getByText("ok").getAttribute("href")).toBe("https://ok.example");
});

test.each([
  ["https://example.com/page", ["https://example.com/page"]],
  ["mailto:a@example.com", ["mailto:a@example.com"]],
  ["/settings", []],
  ["irc://irc.example/room", []],
])("a click on a link to %s opens %j and never navigates the window", async (href, opened) => {
  await show(`[link](${href})`);
  const link = screen.getByText("link");
  const click = new MouseEvent("click", { bubbles: true, cancelable: true, button: 0 });
  fireEvent(link, click);
  expect(click.defaultPrevented).toBe(true);
  expect(fakeBridge.callsOf("plugin:opener|open_url").map((call) => call.args)).toEqual(
    opened.map((url) => ({ url })),
  );
});
