import { render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { SaveStatusBadge } from "./SaveStatusBadge";
import type { SaveStatus } from "./chromeTypes";

describe("SaveStatusBadge", () => {
  it.each<[SaveStatus, string, string]>([
    ["saving", "Saving…", "text-zinc-400"],
    ["dirty", "Unsaved", "text-amber-400"],
    ["saved", "Saved", "text-emerald-400"],
    ["failed", "Not saved", "text-red-400"],
  ])("shows %s as %j", (status, text, tone) => {
    render(<SaveStatusBadge status={status} />);
    const badge = screen.getByText(text).parentElement!;
    expect(badge.className).toContain(tone);
    expect(badge.textContent).toBe(text);
  });

  it("spins its icon only while saving", () => {
    const { container, rerender } = render(<SaveStatusBadge status="saving" />);
    expect(container.querySelector("svg")!.getAttribute("class")).toContain("animate-spin");
    rerender(<SaveStatusBadge status="saved" />);
    expect(container.querySelector("svg")!.getAttribute("class")).not.toContain("animate-spin");
  });

  it("lets the caller add classes", () => {
    render(<SaveStatusBadge status="dirty" className="ml-2" />);
    expect(screen.getByText("Unsaved").parentElement!.className).toContain("ml-2");
  });
});
