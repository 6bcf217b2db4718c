import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, expect, it } from "vitest";
import { StartPage } from "./StartPage";

beforeEach(() => {
  delete window.__vellarionFirstRender;
});
afterEach(cleanup);

it("marks itself ready and records the first render time once", () => {
  const first = render(<StartPage />);
  expect(screen.getByTestId("app-ready").textContent).toContain("Vellarion");
  const recorded = window.__vellarionFirstRender;
  expect(typeof recorded).toBe("number");

  first.unmount();
  render(<StartPage />);
  expect(window.__vellarionFirstRender).toBe(recorded);
});
