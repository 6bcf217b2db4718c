import { useEffect, useState } from "react";

/** Calls `callback` once the frame after the next has begun: what is drawn now has been painted. */
export function afterFirstPaint(callback: () => void): void {
  requestAnimationFrame(() => requestAnimationFrame(callback));
}

/** False until the first page drawn with this component has been painted, then true. */
export function useFirstPaintDone(): boolean {
  const [done, setDone] = useState(false);
  useEffect(() => afterFirstPaint(() => setDone(true)), []);
  return done;
}
