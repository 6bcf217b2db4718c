import { memo, useCallback, useEffect, useRef, useState, type ChangeEvent } from "react";
import { mergeClassNames } from "../../app/mergeClassNames";
import { icons } from "../../app/ui/icons";
import { useWorkflowStore } from "../../editor/workflowStore";
import { EmptyPreview, HoverButtons, RoundButton, SavedMark } from "../generation/bodyParts";
import type { UpstreamPreview } from "../generation/collectUpstreamInputs";
import { PreviewThumbnails } from "../generation/PreviewThumbnails";
import { keepCaret } from "../generation/promptText";
import { EMPTY_OUTPUT_TEXT, TEXT_PLACEHOLDER } from "./textNodeTexts";
import { TextViewerOverlay } from "./TextViewerOverlay";
import { useCopiedFlag } from "./useCopiedFlag";
import { countWords, formatWordCount } from "./wordCount";

/** Typing pauses this long before the nodes wired to the text are shown it changed. */
export const TEXT_PULSE_DELAY_MS = 400;

export type TextBodyProps = {
  nodeId: string;
  title: string;
  text: string;
  textInputMode: boolean;
  savedPath: string | null;
  previews: readonly UpstreamPreview[];
};

function writeText(nodeId: string, text: string): void {
  useWorkflowStore.getState().updateNode(nodeId, { text });
}

/** The text node's body: its text (typed, or generated and read-only), with copy and full screen. */
function TextBodyComponent({
  nodeId,
  title,
  text,
  textInputMode,
  savedPath,
  previews,
}: TextBodyProps) {
  const [viewerOpen, setViewerOpen] = useState(false);
  const [copied, copy] = useCopiedFlag(text);
  const pulseTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(pulseTimer.current), []);

  const onType = useCallback(
    (event: ChangeEvent<HTMLTextAreaElement>) => {
      writeText(nodeId, event.target.value);
      keepCaret(event.target);
      clearTimeout(pulseTimer.current);
      pulseTimer.current = setTimeout(
        () => useWorkflowStore.getState().pulseEdgesFromNode(nodeId),
        TEXT_PULSE_DELAY_MS,
      );
    },
    [nodeId],
  );
  const onViewerEdit = useCallback((value: string) => writeText(nodeId, value), [nodeId]);
  const closeViewer = useCallback(() => setViewerOpen(false), []);

  const words = countWords(text);
  const hasText = text !== "";
  const CopyIcon = copied ? icons.check : icons.clipboard;

  return (
    <>
      {textInputMode || hasText ? (
        <textarea
          data-testid="node-text"
          value={text}
          readOnly={!textInputMode}
          placeholder={TEXT_PLACEHOLDER}
          aria-label="Text"
          onChange={textInputMode ? onType : undefined}
          onWheel={(event) => event.stopPropagation()}
          className={mergeClassNames(
            // Below the saved mark and the hover buttons, above the word count.
            "nowheel custom-scrollbar absolute inset-0 block size-full resize-none bg-transparent px-4 pt-9 pb-10",
            "text-xs leading-5 text-zinc-200 outline-none placeholder:text-zinc-600",
            !textInputMode && "cursor-text",
          )}
        />
      ) : (
        <>
          <EmptyPreview icon={icons.type} />
          <p className="pointer-events-none absolute inset-x-0 top-1/2 mt-10 text-center text-xs text-zinc-500">
            {EMPTY_OUTPUT_TEXT}
          </p>
        </>
      )}
      <PreviewThumbnails previews={previews} imageAlt={(n) => `Reference ${n}`} />
      <HoverButtons>
        <RoundButton
          title="Copy to clipboard"
          icon={CopyIcon}
          disabled={!hasText}
          onClick={copy}
          className={copied ? "text-green-400" : undefined}
        />
        <RoundButton
          title="Fullscreen"
          icon={icons["maximize-2"]}
          disabled={!hasText}
          onClick={() => setViewerOpen(true)}
        />
      </HoverButtons>
      {hasText && (
        <span
          data-testid="word-count"
          className="pointer-events-none absolute right-2 bottom-2 z-10 rounded-full bg-black/60 px-2 py-0.5 text-[0.625rem] text-zinc-300"
        >
          {formatWordCount(words)}
        </span>
      )}
      {savedPath !== null && <SavedMark className="text-blue-500" />}
      {viewerOpen && (
        <TextViewerOverlay
          text={text}
          title={title}
          wordCount={words}
          editable={textInputMode}
          onClose={closeViewer}
          onTextChange={onViewerEdit}
        />
      )}
    </>
  );
}

export const TextBody = memo(TextBodyComponent);
