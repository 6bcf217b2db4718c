import { fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { useMediaPlayback } from "./useMediaPlayback";

function Player({ src }: { src: string | null }) {
  const { ref, playing, toggle, events } = useMediaPlayback<HTMLAudioElement>(src);
  return (
    <>
      <audio data-testid="player" ref={ref} src={src ?? undefined} {...events} />
      <button type="button" onClick={toggle}>
        {playing ? "Pause" : "Play"}
      </button>
    </>
  );
}

const A = "http://127.0.0.1:4711/%2Fa.mp3";
const B = "http://127.0.0.1:4711/%2Fb.mp3";
const player = () => screen.getByTestId<HTMLAudioElement>("player");
const button = () => screen.getByRole("button");

function playingAt(src: string | null) {
  const view = render(<Player src={src} />);
  fireEvent.play(player());
  expect(button().textContent).toBe("Pause");
  return view;
}

afterEach(() => vi.restoreAllMocks());

describe("useMediaPlayback", () => {
  it.each([
    ["pauses", () => fireEvent.pause(player())],
    ["ends", () => fireEvent.ended(player())],
    // What a reload of the element reports instead of a pause.
    ["is emptied", () => fireEvent.emptied(player())],
  ])("shows Play again when the element %s", (_, stop) => {
    playingAt(A);
    stop();
    expect(button().textContent).toBe("Play");
  });

  it("shows Play again when the source changes, with no event from the element", () => {
    const { rerender } = playingAt(A);
    rerender(<Player src={B} />);
    expect(button().textContent).toBe("Play");
  });

  it("stops and rewinds the element when its source goes away", () => {
    const pause = vi.spyOn(HTMLMediaElement.prototype, "pause").mockImplementation(() => {});
    const { rerender } = playingAt(A);
    player().currentTime = 2;
    rerender(<Player src={null} />);
    expect(pause).toHaveBeenCalledTimes(1);
    expect(player().currentTime).toBe(0);
    expect(button().textContent).toBe("Play");
  });

  it("plays and pauses with the element; without a source the toggle does nothing", () => {
    const play = vi.spyOn(HTMLMediaElement.prototype, "play").mockResolvedValue(undefined);
    const { rerender } = render(<Player src={null} />);
    fireEvent.click(button());
    expect(play).not.toHaveBeenCalled();

    rerender(<Player src={A} />);
    const pause = vi.spyOn(HTMLMediaElement.prototype, "pause").mockImplementation(() => {});
    fireEvent.click(button());
    expect(play).toHaveBeenCalledTimes(1);
    vi.spyOn(player(), "paused", "get").mockReturnValue(false);
    fireEvent.click(button());
    expect(pause).toHaveBeenCalledTimes(1);
  });
});
