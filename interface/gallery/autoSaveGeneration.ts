import { toast } from "sonner";
import { saveGenerationResult, type SaveGenerationRequest } from "../app/commands";
import { outputDirForSaving } from "../app/settings/outputFolder";
import { useSettingsStore } from "../app/settingsStore";
import { emitGenerationComplete, insertGeneration } from "./generationsTable";

export type GenerationMediaType = "image" | "video" | "audio" | "text";

export type AutoSaveOptions = {
  prompt?: string;
  modelId?: string;
  workflowSnapshot?: string;
};

export type SavedGeneration = { generationId: string; filePath: string };

function savedTitle(mediaType: string): string {
  return `${mediaType.charAt(0).toUpperCase()}${mediaType.slice(1)} Saved`;
}

/**
 * Saves a run's output into the output folder of the settings (day folders
 * below it) and records it in the history. Resolves to the new record's id
 * and file, or to null when any step failed; never rejects, so a failed save
 * never fails the run.
 */
export async function autoSaveGeneration(
  nodeId: string,
  output: string,
  mediaType: GenerationMediaType,
  options: AutoSaveOptions = {},
): Promise<SavedGeneration | null> {
  const prompt = options.prompt ?? "";
  const modelId = options.modelId ?? "";
  const workflowSnapshot = options.workflowSnapshot ?? "{}";
  try {
    console.log(
      `[auto-save] Step 1: Calling save_generation_result for node ${nodeId}, mediaType=${mediaType}, url=${output.slice(0, 80)}...`,
    );
    const request: SaveGenerationRequest = {
      output_url: output,
      metadata: {
        prompt,
        model_id: modelId,
        workflow_snapshot: workflowSnapshot,
        media_type: mediaType,
      },
    };
    // The output folder of the settings, read at each save.
    const outputDir = outputDirForSaving(useSettingsStore.getState().outputDirectory);
    if (outputDir !== undefined) request.output_dir = outputDir;
    const saved = await saveGenerationResult(request);
    console.log(
      `[auto-save] Step 2: Backend saved file -> id=${saved.generation_id}, path=${saved.file_path}`,
    );
    await insertGeneration({
      id: saved.generation_id,
      filePath: saved.file_path,
      prompt,
      modelId,
      workflowJson: workflowSnapshot,
      mediaType,
      createdAt: Date.now(),
    });
    console.log("[auto-save] Step 3: SQLite row inserted");
    toast.success(savedTitle(mediaType), { duration: 2000 });
    emitGenerationComplete();
    console.log("[auto-save] Step 4: GENERATION_COMPLETE emitted");
    return { generationId: saved.generation_id, filePath: saved.file_path };
  } catch (error) {
    console.warn(`[auto-save] Failed to save ${mediaType} output for node ${nodeId}:`, error);
    return null;
  }
}
