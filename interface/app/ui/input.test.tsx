import { createRef } from "react";
import { render, screen } from "@testing-library/react";
import { expect, it } from "vitest";
import { Input } from "./input";

it("renders an input with its slot, type and caller classes last", () => {
  const ref = createRef<HTMLInputElement>();
  render(<Input ref={ref} type="password" placeholder="Key" className="h-8 text-xs" />);
  const input = screen.getByPlaceholderText("Key");
  expect(ref.current).toBe(input);
  expect(input.dataset.slot).toBe("input");
  expect(input.getAttribute("type")).toBe("password");
  const classes = input.className.split(" ");
  expect(classes).toEqual(expect.arrayContaining(["h-8", "text-xs", "md:text-sm", "border"]));
  expect(classes).not.toContain("h-9");
  expect(classes).not.toContain("text-base");
});
