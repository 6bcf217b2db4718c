/** Pauses a player and puts it back at its start; nothing for no element. */
export function stopAndRewind(element: HTMLMediaElement | null | undefined): void {
  if (!element) return;
  element.pause();
  element.currentTime = 0;
}
