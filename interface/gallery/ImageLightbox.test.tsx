import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, test, vi } from "vitest";
import { ImageLightbox } from "./ImageLightbox";
import { MAX_LIGHTBOX_ZOOM, MIN_LIGHTBOX_ZOOM, zoomAfterWheel } from "./lightboxZoom";

function wheel(times: number, deltaY: number) {
  const image = screen.getByAltText("Fullscreen preview");
  for (let i = 0; i < times; i++) fireEvent.wheel(image, { deltaY });
}

const pill = () => screen.queryByText(/^\d+%$/)?.textContent ?? null;
const scale = () => screen.getByAltText("Fullscreen preview").style.transform;

describe("ImageLightbox", () => {
  test("wheel steps down read 90 %, 81 %, 73 % and stop at the floor on the 14th", () => {
    render(<ImageLightbox src="asset://localhost/a.png" onClose={() => {}} />);
    expect(pill()).toBeNull();
    const seen: (string | null)[] = [];
    for (let step = 1; step <= 16; step++) {
      wheel(1, 100);
      seen.push(pill());
    }
    expect(seen.slice(0, 3)).toEqual(["90%", "81%", "73%"]);
    expect(seen[12]).toBe("25%"); // 0.9^13 = 0.254
    expect(scale()).toBe(`scale(${MIN_LIGHTBOX_ZOOM})`);
    expect(seen.slice(13)).toEqual(["25%", "25%", "25%"]);
  });

  test("17 steps up reach the ceiling of 500 %; one up and one down leave 99 % showing", () => {
    const { unmount } = render(<ImageLightbox src="asset://localhost/a.png" onClose={() => {}} />);
    wheel(16, -100);
    expect(pill()).toBe("459%");
    wheel(1, -100);
    expect(pill()).toBe("500%");
    wheel(3, -100);
    expect(scale()).toBe(`scale(${MAX_LIGHTBOX_ZOOM})`);
    unmount();

    render(<ImageLightbox src="asset://localhost/a.png" onClose={() => {}} />);
    wheel(1, -1);
    wheel(1, 1);
    expect(pill()).toBe("99%");
  });

  test("the zoom rule is multiply, then hold within 0.25 to 5", () => {
    expect(zoomAfterWheel(1, 0)).toBeCloseTo(1.1);
    expect(zoomAfterWheel(0.26, 1)).toBe(0.25);
    expect(zoomAfterWheel(4.9, -1)).toBe(5);
  });

  test("the wheel goes no further than the viewer", () => {
    const below = vi.fn();
    render(
      <div onWheel={below}>
        <ImageLightbox src="asset://localhost/a.png" onClose={() => {}} />
      </div>,
    );
    wheel(1, 100);
    expect(below).not.toHaveBeenCalled();
  });

  test("a click beside the image, the cross and Escape close it; a click on the image does not", () => {
    const onClose = vi.fn();
    const outside = vi.fn();
    render(
      <div onClick={outside}>
        <ImageLightbox src="asset://localhost/a.png" onClose={onClose} />
      </div>,
    );
    const image = screen.getByAltText("Fullscreen preview");
    expect(image.getAttribute("draggable")).toBe("false");
    fireEvent.click(image);
    expect(onClose).not.toHaveBeenCalled();

    fireEvent.click(image.parentElement!);
    expect(onClose).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByTitle("Close"));
    expect(onClose).toHaveBeenCalledTimes(2);
    // Keys go to the focused element, which the viewer holds.
    fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(3);
    fireEvent.keyDown(document.activeElement!, { key: "Enter" });
    expect(onClose).toHaveBeenCalledTimes(3);
    expect(outside).not.toHaveBeenCalled();
  });

  test("without a source it shows the image placeholder, drawn over the whole window in the body", () => {
    const { container } = render(<ImageLightbox src={null} onClose={() => {}} />);
    expect(screen.queryByAltText("Fullscreen preview")).toBeNull();
    expect(screen.getByTestId("lightbox-placeholder")).toBeTruthy();
    const layer = document.querySelector("[data-slot='image-lightbox']")!;
    expect(container.contains(layer)).toBe(false);
    expect(layer.parentElement).toBe(document.body);
    expect(layer.className).toContain("z-[9999]");
  });
});
