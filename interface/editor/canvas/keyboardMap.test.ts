import { afterEach, describe, expect, test } from "vitest";
import { canvasKeyAction, ignoresCanvasKey, type CanvasKey } from "./keyboardMap";

const key = (over: Partial<CanvasKey>): CanvasKey => ({
  key: "",
  code: "",
  repeat: false,
  ctrlKey: false,
  metaKey: false,
  altKey: false,
  shiftKey: false,
  ...over,
});

describe("canvasKeyAction", () => {
  test.each([
    ["Space", { key: " ", code: "Space" }, { type: "panStart" }],
    ["Space with Ctrl", { key: " ", code: "Space", ctrlKey: true }, { type: "panStart" }],
    ["Space repeating", { key: " ", code: "Space", repeat: true }, null],
    ["Ctrl+z", { key: "z", ctrlKey: true }, { type: "undo" }],
    ["Meta+z", { key: "z", metaKey: true }, { type: "undo" }],
    ["Ctrl+Shift+Z", { key: "Z", ctrlKey: true, shiftKey: true }, { type: "redo" }],
    ["Ctrl+y", { key: "y", ctrlKey: true }, { type: "redo" }],
    ["Ctrl+a", { key: "a", ctrlKey: true }, { type: "selectAll" }],
    ["Ctrl+d", { key: "d", ctrlKey: true }, { type: "duplicate" }],
    ["Meta+D", { key: "D", metaKey: true, shiftKey: true }, { type: "duplicate" }],
    ["Ctrl+i does nothing", { key: "i", ctrlKey: true }, null],
    ["Alt+i does nothing", { key: "i", altKey: true }, null],
    ["Alt+f does nothing", { key: "f", altKey: true }, null],
    ["f", { key: "f" }, { type: "fitView" }],
    ["F", { key: "F", shiftKey: true }, { type: "fitView" }],
    ["i", { key: "i" }, { type: "addNode", kind: "ImageNode" }],
    ["V", { key: "V", shiftKey: true }, { type: "addNode", kind: "VideoNode" }],
    ["t", { key: "t" }, { type: "addNode", kind: "TextNode" }],
    ["a", { key: "a" }, { type: "addNode", kind: "AudioNode" }],
    ["U", { key: "U" }, { type: "addNode", kind: "MediaUploadNode" }],
    ["x", { key: "x" }, null],
    ["Backspace (the graph canvas's)", { key: "Backspace", code: "Backspace" }, null],
  ])("%s", (_name, over, action) => {
    expect(canvasKeyAction(key(over))).toEqual(action);
  });
});

describe("ignoresCanvasKey", () => {
  afterEach(() => {
    document.body.innerHTML = "";
  });

  test.each([
    ["a text field", "<input id='t' type='text'>", true],
    ["a number field", "<input id='t' type='number'>", true],
    ["a text area", "<textarea id='t'></textarea>", true],
    ["a list box", "<select id='t'></select>", true],
    ["a button", "<button id='t'></button>", false],
    ["a plain element", "<div id='t'></div>", false],
    ["a button while a dialog is open", "<button id='t'></button><div role='dialog'></div>", true],
    [
      "a plain element under a dialog overlay",
      "<div id='t'></div><div data-slot='dialog-overlay'></div>",
      true,
    ],
  ])("keys typed into %s", (_name, html, ignored) => {
    document.body.innerHTML = html;
    expect(ignoresCanvasKey({ target: document.getElementById("t") }, document)).toBe(ignored);
  });
});
