import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useLayoutEffect,
  useMemo,
  useReducer,
  useRef,
  type FocusEvent,
} from "react";
import { useFaceDetail } from "./faceDetail";

/** Keeps the node's whole face drawn until the function it gives back is called. */
type HoldWholeFace = () => () => void;

const HoldContext = createContext<HoldWholeFace | null>(null);

/** Provided by a node around its whole face, so that its parts can hold it. */
export const WholeFaceHoldContext = HoldContext;

/**
 * Whether a node draws its overview face: while the canvas draws faces as
 * an overview, unless something of its whole face holds it (a player that
 * plays: zooming out must not stop the sound; a field with the keyboard's
 * focus). Gives `hold`, for `WholeFaceHoldContext` around the whole face.
 */
export function useOverviewFace(): { overview: boolean; hold: HoldWholeFace } {
  const detail = useFaceDetail();
  // A hold starts only from a whole face, so that only its end can change
  // what is drawn, and only while the canvas draws overviews: a count kept
  // apart from rendering, so that a focus in a face drawn whole renders
  // nothing again (a render then would put back a field's value that a
  // change not yet seen by the field's handler has just cleared).
  const holds = useRef(0);
  const detailRef = useRef(detail);
  useLayoutEffect(() => {
    detailRef.current = detail;
  }, [detail]);
  const [, renderAgain] = useReducer((count: number) => count + 1, 0);
  const hold = useCallback<HoldWholeFace>(() => {
    holds.current += 1;
    let released = false;
    return () => {
      if (released) return;
      released = true;
      holds.current -= 1;
      if (holds.current === 0 && detailRef.current === "overview") renderAgain();
    };
  }, []);
  return { overview: detail === "overview" && holds.current === 0, hold };
}

/** Holds the whole face of the node around while `active`. */
export function useHoldWholeFace(active: boolean): void {
  const hold = useContext(HoldContext);
  useEffect(() => (active && hold ? hold() : undefined), [active, hold]);
}

/**
 * Focus handlers for a face's root: the whole face is held while the focus
 * is inside it (in a dialog it opened too). They render nothing again.
 */
export function useHoldWhileFocused(): {
  onFocus: (event: FocusEvent) => void;
  onBlur: (event: FocusEvent) => void;
} {
  const hold = useContext(HoldContext);
  const release = useRef<(() => void) | null>(null);
  useEffect(
    () => () => {
      release.current?.();
      release.current = null;
    },
    [hold],
  );
  return useMemo(
    () => ({
      onFocus: () => {
        if (!release.current && hold) release.current = hold();
      },
      onBlur: (event: FocusEvent) => {
        // Focus moving to another element of the same face keeps it.
        const next = event.relatedTarget;
        if (next instanceof Node && event.currentTarget.contains(next)) return;
        release.current?.();
        release.current = null;
      },
    }),
    [hold],
  );
}
