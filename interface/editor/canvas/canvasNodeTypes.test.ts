import { expect, test } from "vitest";
import { canvasNodeTypes } from "./canvasNodeTypes";

test.each(Object.entries(canvasNodeTypes))(
  "the %s component is named as its type",
  (type, component) => {
    expect((component as { displayName?: string }).displayName).toBe(type);
  },
);
