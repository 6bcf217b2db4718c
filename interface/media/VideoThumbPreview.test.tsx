import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";

vi.mock("../app/invoke", () => ({
  invoke: async (cmd: string) => (cmd === "get_media_server_port" ? 4711 : null),
}));

import { VideoThumbPreview } from "./VideoThumbPreview";

const path = "/home/u/Documents/Vellarion/Uploads/clip.mp4";
const JPEG = "data:image/jpeg;base64,/9j/";
let made: HTMLVideoElement[];

beforeEach(() => {
  made = [];
  const create = document.createElement.bind(document);
  vi.spyOn(document, "createElement").mockImplementation(
    (tag: string, options?: ElementCreationOptions) => {
      const element = create(tag, options);
      if (tag === "video") made.push(element as HTMLVideoElement);
      return element;
    },
  );
  HTMLMediaElement.prototype.load = () => {};
  // jsdom draws nothing: a canvas answers as a browser's does, with no
  // image at all ("data:,") when it has no pixels.
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue({
    drawImage() {},
  } as unknown as CanvasRenderingContext2D);
  vi.spyOn(HTMLCanvasElement.prototype, "toDataURL").mockImplementation(function (
    this: HTMLCanvasElement,
  ) {
    return this.width > 0 && this.height > 0 ? JPEG : "data:,";
  });
});

afterEach(() => vi.restoreAllMocks());

it.each([
  ["a picture", 320, 240, JPEG],
  ["no picture (sound only)", 0, 0, null],
])("a video with %s", async (_, width, height, thumbnail) => {
  render(<VideoThumbPreview absolutePath={path} />);
  // The detached element that draws the frame, beside the hover video in the page.
  const video = await waitFor(() => {
    const detached = made.find((element) => !element.isConnected);
    expect(detached?.getAttribute("src")).toBe("http://127.0.0.1:4711/" + encodeURIComponent(path));
    return detached!;
  });
  Object.defineProperty(video, "videoWidth", { value: width });
  Object.defineProperty(video, "videoHeight", { value: height });
  fireEvent.loadedData(video);
  expect(video.currentTime).toBe(0.1);
  fireEvent.seeked(video);

  const preview = screen.getByTestId("video-thumb-preview");
  expect(preview.querySelector("img")?.getAttribute("src") ?? null).toBe(thumbnail);
  expect(screen.queryByText("Loading thumbnail…") !== null).toBe(thumbnail === null);
  // Done with either way: the element lets its source go.
  expect(video.hasAttribute("src")).toBe(false);
});
