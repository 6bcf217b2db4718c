import { memo } from "react";
import { mergeClassNames } from "../app/mergeClassNames";
import { modelIconFor } from "./modelIcons";
import type { ModelRef } from "./modelRef";
import { parseModelString } from "./modelString";

export type ModelIconProps = {
  /** A reference, or a model string as the model menus write them. */
  model: ModelRef | string;
  className?: string;
};

/** The model maker's icon; nothing for a model no table row names. */
function ModelIconComponent({ model, className = "size-4" }: ModelIconProps) {
  const ref = typeof model === "string" ? parseModelString(model) : model;
  const icon = ref && modelIconFor(ref);
  if (!icon) return null;
  return (
    <img
      src={icon.url}
      alt=""
      draggable={false}
      className={mergeClassNames(
        "shrink-0 object-contain",
        // A one-colour icon is drawn white.
        icon.mono && "brightness-0 invert",
        className,
      )}
    />
  );
}

export const ModelIcon = memo(ModelIconComponent);
