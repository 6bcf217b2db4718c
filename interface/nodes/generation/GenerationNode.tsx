import type { ReactNode } from "react";
import { mergeClassNames } from "../../app/mergeClassNames";
import type { GenerationNodeData } from "../../editor/types";
import type { ModelConfig, ModelPreset } from "../../models/modelConfig";
import type { ModelRef } from "../../models/modelRef";
import { InputPortHandles } from "../InputPortHandles";
import { HoverContentContext, nodeHoverGroup, useHoverContent } from "../nodeHover";
import { OutputPortHandle } from "../OutputPortHandle";
import { OverviewFace } from "../overview/OverviewFace";
import {
  useHoldWhileFocused,
  useOverviewFace,
  WholeFaceHoldContext,
} from "../overview/wholeFaceHold";
import type { UpstreamPreview } from "./collectUpstreamInputs";
import { ErrorLine } from "./ErrorLine";
import type { GenerationNodeProfile } from "./generationLook";
import { ModelMenu } from "./ModelMenu";
import { ProgressBar } from "./ProgressBar";
import { PromptArea } from "./PromptArea";
import { RunButton } from "./RunButton";
import { stopPointerDown } from "./stopPointerDown";
import { useGenerationNode, useNodeModel } from "./useGenerationNode";

/** What a kind's body is given to draw. */
export type GenerationBodyContext = {
  model: ModelRef;
  config: ModelConfig | undefined;
  preset: ModelPreset | undefined;
  previews: readonly UpstreamPreview[];
};

/** What a kind's overview body is given to draw. */
export type GenerationOverviewContext = Omit<GenerationBodyContext, "previews">;

export type GenerationNodeProps = {
  id: string;
  data: GenerationNodeData;
  selected: boolean;
  profile: GenerationNodeProfile;
  /** The kind's body: preview, player or text, drawn inside the bordered box. */
  renderBody: (context: GenerationBodyContext) => ReactNode;
  /**
   * The kind's body in the overview face: what gives the body the size the
   * whole face's has, and the output, with neither text nor controls.
   */
  renderOverviewBody: (context: GenerationOverviewContext) => ReactNode;
  /** Classes of the body box (a checkerboard, a fixed height). */
  bodyClassName?: string;
  /** Classes of the overview's body box that give it the whole body's size. */
  overviewBodyClassName?: string;
  /** Replaces the model's label at the header's right (the text node's mode switch). */
  headerAccessory?: ReactNode;
  /** The controls panel (prompt, model, run, error); absent in the text node's input mode. */
  showControls?: boolean;
  /** Input ports that take no new connection. */
  disabledKeys?: ReadonlySet<string>;
};

// Shown while the node is selected, else while the pointer is over it.
// Hidden panels have no box at all, so that a canvas of many nodes neither
// lays them out nor paints them. A panel comes in from the hidden look
// whenever it appears (first added, or the pointer coming over the node),
// and goes out to it before its box goes.
function panelVisibility(selected: boolean, hiddenShift: string, startShift: string): string {
  const entrance = mergeClassNames("starting:opacity-0", startShift);
  return selected
    ? mergeClassNames("flex translate-y-0 opacity-100", entrance)
    : mergeClassNames(
        hiddenShift,
        "hidden opacity-0",
        "group-hover/node:flex group-hover/node:translate-y-0 group-hover/node:opacity-100",
        entrance,
      );
}

function bodyBorder(
  data: GenerationNodeData,
  selected: boolean,
  profile: GenerationNodeProfile,
): string {
  if (data.runState === "error") return "border-red-500/50";
  if (data.runState === "running") return profile.look.runningBorder;
  return selected ? profile.look.accentBorder : "border-zinc-800";
}

/**
 * A generator node: its whole face, or, while the canvas is seen from afar,
 * its overview face (unless a part of its whole face holds it).
 */
export function GenerationNode(props: GenerationNodeProps) {
  const face = useOverviewFace();
  if (face.overview) return <GenerationOverview {...props} />;
  return (
    <WholeFaceHoldContext value={face.hold}>
      <GenerationWholeFace {...props} />
    </WholeFaceHoldContext>
  );
}

function GenerationOverview({
  id,
  data,
  selected,
  profile,
  renderOverviewBody,
  overviewBodyClassName,
  disabledKeys,
}: GenerationNodeProps) {
  const { model, config, preset, ports } = useNodeModel(id, data, profile.rules.nodeKind);
  const { look } = profile;
  return (
    <OverviewFace
      accent={look.accent}
      accentBorder={look.accentBorder}
      runningBorder={look.runningBorder}
      progressFill={look.progressFill}
      ports={ports}
      disabledKeys={disabledKeys}
      selected={selected}
      runState={data.runState}
      progress={data.progress}
      bodyClassName={mergeClassNames("bg-surface-node", overviewBodyClassName)}
    >
      {renderOverviewBody({ model, config, preset })}
    </OverviewFace>
  );
}

/**
 * The face every generator node shares: header, body box with progress and
 * state border, controls panel (prompt, model menu, run button, error
 * line), and the input and output handles. Each kind brings its body.
 */
function GenerationWholeFace({
  id,
  data,
  selected,
  profile,
  renderBody,
  bodyClassName,
  headerAccessory,
  showControls = true,
  disabledKeys,
}: GenerationNodeProps) {
  const node = useGenerationNode(id, data, profile.rules);
  const { look } = profile;
  const Icon = look.icon;
  const title = typeof data.title === "string" ? data.title : "";
  const errorMessage = typeof data.errorMessage === "string" ? data.errorMessage : "";
  const promptShown = profile.promptArea === "always" || node.hasPromptPort;
  const hover = useHoverContent(selected);
  const focus = useHoldWhileFocused();

  return (
    <div
      className={mergeClassNames(nodeHoverGroup, "stack-parts w-[17.5rem]")}
      onPointerEnter={hover.onPointerEnter}
      {...focus}
    >
      {/* Keeps the node hovered while the pointer crosses to its floating panels. */}
      <div aria-hidden className="-m-6" />

      {hover.held && (
        <div
          data-node-header=""
          className={mergeClassNames(
            "custom-drag-handle absolute right-0 bottom-full left-0 mb-2 items-center gap-2 rounded-lg",
            "border border-white/10 bg-zinc-900 px-3 py-1.5 text-xs",
            "transition-[opacity,translate,display] transition-discrete duration-200",
            panelVisibility(selected, "-translate-y-1", "starting:-translate-y-1"),
          )}
        >
          <Icon className={mergeClassNames("size-3.5 shrink-0", look.iconClass)} />
          <span data-node-title="" className="min-w-0 flex-1 truncate font-medium text-zinc-200">
            {title}
          </span>
          {headerAccessory ?? (
            <span data-node-model="" className="max-w-[50%] truncate text-zinc-500">
              {node.modelLabel}
            </span>
          )}
        </div>
      )}

      <HoverContentContext value={hover.held}>
        <div
          data-node-body=""
          className={mergeClassNames(
            "stack-parts rounded-2xl border bg-surface-node",
            // The progress bar is placed on the body and cut to its rounded
            // corners while it shows.
            node.running && "relative overflow-hidden",
            bodyBorder(data, selected, profile),
            bodyClassName,
          )}
        >
          {node.running && (
            <ProgressBar
              progress={typeof data.progress === "number" ? data.progress : 0}
              fillClass={look.progressFill}
            />
          )}
          {renderBody({
            model: node.model,
            config: node.config,
            preset: node.preset,
            previews: node.upstream.previews,
          })}
        </div>
      </HoverContentContext>

      {showControls && hover.held && (
        <div
          data-node-controls=""
          className={mergeClassNames(
            "nodrag nopan absolute top-full right-0 left-0 z-10 mt-2 flex-col gap-2 rounded-xl",
            "border border-white/10 bg-zinc-900 p-2",
            "transition-[opacity,translate,display] transition-discrete duration-200",
            panelVisibility(selected, "translate-y-1", "starting:translate-y-1"),
          )}
          onPointerDown={stopPointerDown}
        >
          {promptShown && (
            <PromptArea
              nodeId={id}
              linked={node.linked}
              typed={node.typed}
              running={node.running}
              runEnabled={node.runEnabled}
              onRun={node.run}
              onCancel={node.cancel}
              editFocusClass={look.editPromptFocus}
            />
          )}
          <div className="flex items-center justify-between gap-2">
            <ModelMenu
              model={node.model}
              label={node.modelLabel}
              isPreset={node.preset !== undefined}
              presets={node.presets}
              browseType={profile.browseType}
              disabled={node.running}
              onChange={node.changeModel}
            />
            <RunButton
              running={node.running}
              runEnabled={node.runEnabled}
              onRun={node.run}
              onCancel={node.cancel}
            />
          </div>
          {errorMessage !== "" && <ErrorLine message={errorMessage} layout={profile.errorLine} />}
        </div>
      )}

      <InputPortHandles ports={node.ports} selected={selected} disabledKeys={disabledKeys} />
      <OutputPortHandle ringClassName={look.handleRing} />
    </div>
  );
}
