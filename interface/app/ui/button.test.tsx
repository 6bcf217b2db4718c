import { createRef } from "react";
import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { Button, type ButtonSize, type ButtonVariant } from "./button";

function classesOf(element: Element) {
  return element.className.split(" ");
}

describe("Button", () => {
  it("is a button element with the default variant and size", () => {
    render(<Button>Go</Button>);
    const button = screen.getByRole("button", { name: "Go" });
    expect(button.tagName).toBe("BUTTON");
    expect(button.dataset).toMatchObject({ slot: "button", variant: "default", size: "default" });
    expect(classesOf(button)).toEqual(expect.arrayContaining(["bg-primary", "h-9", "px-4"]));
  });

  const variants: Array<[ButtonVariant, string[]]> = [
    ["default", ["bg-primary", "text-white", "hover:bg-primary-hover"]],
    ["destructive", ["bg-red-600", "hover:bg-red-500", "focus-visible:ring-red-500/50"]],
    ["outline", ["border", "border-border", "text-text-body", "hover:bg-border"]],
    ["secondary", ["bg-border", "hover:bg-border-hover", "hover:text-white"]],
    ["ghost", ["bg-transparent", "text-text-body", "hover:bg-border"]],
    ["link", ["text-primary", "underline-offset-4", "hover:underline"]],
  ];
  it.each(variants)("variant %s", (variant, expected) => {
    render(<Button variant={variant}>Go</Button>);
    const button = screen.getByRole("button");
    expect(button.dataset.variant).toBe(variant);
    expect(classesOf(button)).toEqual(expect.arrayContaining(expected));
    // The primary look belongs to the default variant alone.
    expect(classesOf(button).includes("bg-primary")).toBe(variant === "default");
  });

  const sizes: Array<[ButtonSize, string[]]> = [
    ["default", ["h-9", "px-4", "py-2", "has-[>svg]:px-3"]],
    ["xs", ["h-6", "px-2", "gap-1", "text-xs", "[&_svg:not([class*='size-'])]:size-3"]],
    ["sm", ["h-8", "px-3", "gap-1.5", "has-[>svg]:px-2.5"]],
    ["lg", ["h-10", "px-6", "has-[>svg]:px-4"]],
    ["icon", ["size-9"]],
    ["icon-xs", ["size-6", "[&_svg:not([class*='size-'])]:size-3"]],
    ["icon-sm", ["size-8"]],
    ["icon-lg", ["size-10"]],
  ];
  it.each(sizes)("size %s", (size, expected) => {
    render(<Button size={size}>Go</Button>);
    const button = screen.getByRole("button");
    expect(button.dataset.size).toBe(size);
    const classes = classesOf(button);
    expect(classes).toEqual(expect.arrayContaining(expected));
    // Sizes replace the default size's own classes rather than stacking on them.
    if (size !== "default") expect(classes).not.toContain("h-9");
    if (size === "xs") {
      expect(classes).not.toContain("gap-2");
      expect(classes).not.toContain("text-sm");
      expect(classes).not.toContain("[&_svg:not([class*='size-'])]:size-4");
    }
  });

  it("lets a caller's background override the ghost one and keeps the ghost hover", () => {
    render(
      <Button variant="ghost" className="bg-zinc-900">
        Go
      </Button>,
    );
    const classes = classesOf(screen.getByRole("button"));
    expect(classes).toContain("bg-zinc-900");
    expect(classes).not.toContain("bg-transparent");
    expect(classes).toContain("hover:bg-border");
  });

  it("drops the ghost hover only when the caller sets its own", () => {
    render(
      <Button variant="ghost" className="hover:bg-red-500 text-text-muted">
        Go
      </Button>,
    );
    const classes = classesOf(screen.getByRole("button"));
    expect(classes).toEqual(expect.arrayContaining(["hover:bg-red-500", "text-text-muted"]));
    expect(classes).not.toContain("hover:bg-border");
    expect(classes).not.toContain("text-text-body");
  });

  it("passes attributes, handlers and the ref to the element", async () => {
    const onClick = vi.fn();
    const ref = createRef<HTMLButtonElement>();
    render(
      <Button ref={ref} type="submit" title="Send it" onClick={onClick}>
        Go
      </Button>,
    );
    const button = screen.getByRole("button", { name: "Go" });
    expect(ref.current).toBe(button);
    expect(button.getAttribute("type")).toBe("submit");
    expect(button.title).toBe("Send it");
    await userEvent.click(button);
    expect(onClick).toHaveBeenCalledTimes(1);
  });

  it("does not fire while disabled", async () => {
    const onClick = vi.fn();
    render(
      <Button disabled onClick={onClick}>
        Go
      </Button>,
    );
    await userEvent.click(screen.getByRole("button"));
    expect(onClick).not.toHaveBeenCalled();
  });

  it("with asChild styles its single child element instead of rendering a button", () => {
    render(
      <Button asChild variant="outline" size="sm" className="w-full">
        <a href="/settings">Settings</a>
      </Button>,
    );
    const link = screen.getByRole("link", { name: "Settings" });
    expect(screen.queryByRole("button")).toBeNull();
    expect(link.getAttribute("href")).toBe("/settings");
    expect(link.dataset).toMatchObject({ slot: "button", variant: "outline", size: "sm" });
    expect(classesOf(link)).toEqual(expect.arrayContaining(["border-border", "h-8", "w-full"]));
  });
});
