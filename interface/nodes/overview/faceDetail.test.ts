import { describe, expect, it } from "vitest";
import { faceDetailAt } from "./faceDetail";

describe("faceDetailAt", () => {
  it("draws whole faces from the zoom at which their text is 6 px high up", () => {
    expect(faceDetailAt(0.5, undefined, 1, 1)).toBe("whole");
    expect(faceDetailAt(1, undefined, 1, 1)).toBe("whole");
    expect(faceDetailAt(0.49, undefined, 1, 1)).toBe("overview");
    expect(faceDetailAt(0.1, undefined, 1, 1)).toBe("overview");
  });

  it("keeps whole faces coming down until their text is 4 px high", () => {
    expect(faceDetailAt(0.4, "whole", 1, 1)).toBe("whole");
    expect(faceDetailAt(0.34, "whole", 1, 1)).toBe("whole");
    expect(faceDetailAt(0.33, "whole", 1, 1)).toBe("overview");
    // Going up from an overview, the faces are whole only from 6 px.
    expect(faceDetailAt(0.4, "overview", 1, 1)).toBe("overview");
    expect(faceDetailAt(0.5, "overview", 1, 1)).toBe("whole");
  });

  it("counts the interface scale and the screen's pixel ratio", () => {
    expect(faceDetailAt(0.4, undefined, 1.25, 1)).toBe("whole");
    expect(faceDetailAt(0.39, undefined, 1.25, 1)).toBe("overview");
    expect(faceDetailAt(0.25, undefined, 1, 2)).toBe("whole");
    expect(faceDetailAt(0.24, undefined, 1, 2)).toBe("overview");
    expect(faceDetailAt(0.6, undefined, 0.8, 1)).toBe("overview");
  });
});
