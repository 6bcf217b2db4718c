import { useEffect, useRef } from "react";
import {
  canvasKeyAction,
  ignoresCanvasKey,
  preventsDefault,
  type CanvasKeyAction,
} from "./keyboardMap";

export type CanvasKeyHandlers = {
  setSpaceHeld: (held: boolean) => void;
  perform: (action: Exclude<CanvasKeyAction, { type: "panStart" }>) => void;
};

/** The canvas's keyboard map, listened to on the window. */
export function useCanvasKeyboard(handlers: CanvasKeyHandlers): void {
  const handlersRef = useRef(handlers);
  handlersRef.current = handlers;

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (ignoresCanvasKey(event, document)) return;
      const action = canvasKeyAction(event);
      if (!action) return;
      if (preventsDefault(action)) event.preventDefault();
      if (action.type === "panStart") handlersRef.current.setSpaceHeld(true);
      else handlersRef.current.perform(action);
    };
    const onKeyUp = (event: KeyboardEvent) => {
      if (event.code === "Space") handlersRef.current.setSpaceHeld(false);
    };
    // A Space released while the window had no focus sends no key-up.
    const onBlur = () => handlersRef.current.setSpaceHeld(false);
    window.addEventListener("keydown", onKeyDown);
    window.addEventListener("keyup", onKeyUp);
    window.addEventListener("blur", onBlur);
    return () => {
      window.removeEventListener("keydown", onKeyDown);
      window.removeEventListener("keyup", onKeyUp);
      window.removeEventListener("blur", onBlur);
    };
  }, []);
}
